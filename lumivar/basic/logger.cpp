/*
 * Implements the Logger facade over one spdlog logger created on first use: a standard error sink
 * always, plus one sink per live Capture. Log calls take a shared lock and sink changes a unique
 * lock, and after each change the logger's own level is reset to the most verbose sink level, so
 * trace lines are filtered out early unless a capture wants them. Captured lines keep only the
 * level and the raw message text.
 */
#include "lumivar/basic/logger.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace
{
    // A plain cast: it relies on Logger::Level listing the same levels in the same order as
    // spdlog's level_enum, trace through off.
    spdlog::level::level_enum to_spdlog( ostrel::Logger::Level level )
    {
        return static_cast< spdlog::level::level_enum >( static_cast< int >( level ) );
    }

    ostrel::Logger::Level from_spdlog( spdlog::level::level_enum level )
    {
        return static_cast< ostrel::Logger::Level >( static_cast< int >( level ) );
    }

    // spdlog's base_sink already locks its own mutex around sink_it_, but lines and clear are
    // called directly, so lines_ has a second mutex of its own.
    class CaptureSink final : public spdlog::sinks::base_sink< std::mutex >
    {
    public:
        // Returns a copy, so callers may read it while other threads keep logging.
        std::vector< ostrel::Logger::Line > lines() const
        {
            std::lock_guard< std::mutex > lock{ lines_mutex_ };
            return lines_;
        }

        void clear()
        {
            std::lock_guard< std::mutex > lock{ lines_mutex_ };
            lines_.clear();
        }

    protected:
        void sink_it_( const spdlog::details::log_msg& message ) override
        {
            std::lock_guard< std::mutex > lock{ lines_mutex_ };
            // Stores the raw payload, without timestamp or level text.
            lines_.push_back( { from_spdlog( message.level ),
                std::string{ message.payload.data(), message.payload.size() } } );
        }

        void flush_() override {}

    private:
        mutable std::mutex lines_mutex_;
        std::vector< ostrel::Logger::Line > lines_;
    };

    // The spdlog logger and its sinks. Sinks are only added and removed under the unique
    // lock; logging takes the shared lock, so lines may be logged from many threads at once.
    class LoggerState
    {
    public:
        static LoggerState& get()
        {
            // A function-local static, so construction happens once even when the first log calls
            // race.
            static LoggerState state;
            return state;
        }

        void log( ostrel::Logger::Level level, absl::string_view message )
        {
            // Shared: many threads may log at once, since each sink has its own mutex and the sink
            // list is not changed under this lock.
            std::shared_lock< std::shared_mutex > lock{ mutex_ };
            logger_->log(
                to_spdlog( level ), spdlog::string_view_t{ message.data(), message.size() } );
        }

        void set_level( ostrel::Logger::Level level )
        {
            std::unique_lock< std::shared_mutex > lock{ mutex_ };
            // Only the standard error sink changes; captures stay at trace.
            stderr_sink_->set_level( to_spdlog( level ) );
            update_logger_level();
        }

        ostrel::Logger::Level level()
        {
            std::shared_lock< std::shared_mutex > lock{ mutex_ };
            return from_spdlog( stderr_sink_->level() );
        }

        void add_capture( std::shared_ptr< CaptureSink > sink )
        {
            std::unique_lock< std::shared_mutex > lock{ mutex_ };
            // Trace, so a capture keeps every line whatever set_level chose for standard error.
            sink->set_level( spdlog::level::trace );
            logger_->sinks().push_back( std::move( sink ) );
            update_logger_level();
        }

        void remove_capture( const std::shared_ptr< CaptureSink >& sink )
        {
            std::unique_lock< std::shared_mutex > lock{ mutex_ };
            auto& sinks = logger_->sinks();
            // Removes by pointer identity, so only this capture's sink goes.
            sinks.erase( std::remove( sinks.begin(), sinks.end(), sink ), sinks.end() );
            update_logger_level();
        }

    private:
        LoggerState()
            : stderr_sink_{ std::make_shared< spdlog::sinks::stderr_color_sink_mt >() },
              logger_{ std::make_shared< spdlog::logger >( "lumivar", stderr_sink_ ) }
        {
            stderr_sink_->set_level( spdlog::level::info );
            logger_->set_pattern( "%v" );
            update_logger_level();
        }

        // The logger lets through what its most verbose sink wants.
        void update_logger_level()
        {
            // Example: standard error at info and one capture at trace give trace; when the
            // capture is removed it returns to info. The standard error sink is also in the list,
            // so it only seeds the minimum.
            auto level = stderr_sink_->level();
            for( const auto& sink : logger_->sinks() )
            {
                level = std::min( level, sink->level() );
            }
            logger_->set_level( level );
        }

    private:
        std::shared_mutex mutex_;
        std::shared_ptr< spdlog::sinks::stderr_color_sink_mt > stderr_sink_;
        std::shared_ptr< spdlog::logger > logger_;
    };
} // namespace

namespace ostrel
{
    class Logger::Capture::Impl
    {
    public:
        std::shared_ptr< CaptureSink > sink{ std::make_shared< CaptureSink >() };
    };

    Logger::Capture::Capture() : impl_{ std::make_shared< Impl >() }
    {
        impl_->sink->set_pattern( "%v" );
        LoggerState::get().add_capture( impl_->sink );
    }

    Logger::Capture::~Capture()
    {
        // Detaches the sink; lines logged after this are no longer kept.
        LoggerState::get().remove_capture( impl_->sink );
    }

    std::vector< Logger::Line > Logger::Capture::lines() const
    {
        return impl_->sink->lines();
    }

    std::vector< std::string > Logger::Capture::messages( Level level ) const
    {
        std::vector< std::string > result;
        // lines returns a copy, so moving messages out of it leaves the sink untouched.
        for( auto& line : impl_->sink->lines() )
        {
            if( line.level == level )
            {
                result.push_back( std::move( line.message ) );
            }
        }
        return result;
    }

    void Logger::Capture::clear()
    {
        impl_->sink->clear();
    }

    void Logger::log_trace( absl::string_view message )
    {
        LoggerState::get().log( Level::trace, message );
    }

    void Logger::log_debug( absl::string_view message )
    {
        LoggerState::get().log( Level::debug, message );
    }

    void Logger::log_info( absl::string_view message )
    {
        LoggerState::get().log( Level::info, message );
    }

    void Logger::log_warn( absl::string_view message )
    {
        LoggerState::get().log( Level::warn, message );
    }

    void Logger::log_error( absl::string_view message )
    {
        LoggerState::get().log( Level::err, message );
    }

    void Logger::log_critical( absl::string_view message )
    {
        LoggerState::get().log( Level::critical, message );
    }

    void Logger::set_level( Level level )
    {
        LoggerState::get().set_level( level );
    }

    Logger::Level Logger::level()
    {
        return LoggerState::get().level();
    }
} // namespace ostrel
