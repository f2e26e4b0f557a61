/*
 * Fills random version 4 identifiers from a per-thread 64-bit Mersenne Twister and formats them as
 * lowercase hexadecimal in 8-4-4-4-12 groups.
 */
#include "lumivar/basic/uuid.h"

#include <random>

namespace
{
    std::mt19937_64& generator()
    {
        // Being thread_local, each thread seeds its own engine once from four random_device words
        // and needs no lock.
        thread_local std::mt19937_64 engine{ [] {
            std::random_device device;
            std::seed_seq seed{ device(), device(), device(), device() };
            return std::mt19937_64{ seed };
        }() };
        return engine;
    }
} // namespace

namespace ostrel
{
    uuid::uuid()
    {
        auto& engine = generator();
        const auto high = engine();
        const auto low = engine();
        for( int i = 0; i < 8; i++ )
        {
            // Byte i takes bits 8i to 8i + 7, least significant byte first.
            bytes_[i] = static_cast< std::uint8_t >( high >> ( 8 * i ) );
            bytes_[8 + i] = static_cast< std::uint8_t >( low >> ( 8 * i ) );
        }
        // These overwrite random bits: the high nibble of byte 6 becomes 4 and the top two bits of
        // byte 8 become 10.
        bytes_[6] = static_cast< std::uint8_t >( ( bytes_[6] & 0x0F ) | 0x40 );
        bytes_[8] = static_cast< std::uint8_t >( ( bytes_[8] & 0x3F ) | 0x80 );
    }

    std::string uuid::string() const
    {
        static constexpr char digits[] = "0123456789abcdef";
        std::string result;
        result.reserve( 36 );
        for( std::size_t i = 0; i < bytes_.size(); i++ )
        {
            // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36
            // characters in all.
            if( i == 4 || i == 6 || i == 8 || i == 10 )
            {
                result.push_back( '-' );
            }
            result.push_back( digits[bytes_[i] >> 4] );
            result.push_back( digits[bytes_[i] & 0x0F] );
        }
        return result;
    }
} // namespace ostrel
