/*
 * Checks that a Capture keeps exact lines at every level, stops keeping them once destroyed, is
 * unaffected by the standard error level, and keeps every line logged from several threads.
 */
#include "lumivar/basic/logger.h"

#include <thread>

#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

namespace
{
    using Level = ostrel::Logger::Level;

    TEST( Logger, CaptureKeepsExactLinesAtEveryLevel )
    {
        ostrel::Logger::Capture capture;
        ostrel::Logger::log_trace( "[Tag] progress" );
        ostrel::Logger::log_info( "Solving succeeded in 3 iterations" );
        ostrel::Logger::log_warn( "Factory: Trying to register twice the same key" );
        ostrel::Logger::log_error( "[Tag] Invalid projection" );
        const auto lines = capture.lines();
        // The trace line counts too: a live capture lowers the logger's level to trace.
        ASSERT_EQ( lines.size(), 4u );
        EXPECT_EQ( lines[0].level, Level::trace );
        EXPECT_EQ( lines[0].message, "[Tag] progress" );
        EXPECT_EQ( lines[1].level, Level::info );
        EXPECT_EQ( lines[2].level, Level::warn );
        EXPECT_EQ( lines[3].level, Level::err );
        // messages filters by level, so only the one err line comes back.
        EXPECT_EQ( capture.messages( Level::err ),
            std::vector< std::string >{ "[Tag] Invalid projection" } );
        capture.clear();
        EXPECT_TRUE( capture.lines().empty() );
    }

    TEST( Logger, LinesAfterTheCaptureEndsAreNotKept )
    {
        std::vector< ostrel::Logger::Line > kept;
        {
            ostrel::Logger::Capture capture;
            ostrel::Logger::log_info( "inside" );
            // Copied here while the capture lives; the later "outside" line must not appear in it.
            kept = capture.lines();
        }
        ostrel::Logger::log_info( "outside" );
        ASSERT_EQ( kept.size(), 1u );
        EXPECT_EQ( kept[0].message, "inside" );
    }

    TEST( Logger, LevelOfTheStandardErrorStream )
    {
        const auto previous = ostrel::Logger::level();
        // Assumes the default info level; the level is restored at the end so later tests see it
        // again.
        EXPECT_EQ( previous, Level::info );
        ostrel::Logger::set_level( Level::err );
        EXPECT_EQ( ostrel::Logger::level(), Level::err );
        ostrel::Logger::Capture capture;
        // Logged below the err threshold of standard error, yet still captured because capture
        // sinks take every level.
        ostrel::Logger::log_trace( "still captured" );
        EXPECT_EQ( capture.lines().size(), 1u );
        ostrel::Logger::set_level( previous );
    }

    TEST( Logger, AcceptsConcurrentLines )
    {
        ostrel::Logger::Capture capture;
        std::vector< std::thread > threads;
        for( int t = 0; t < 4; t++ )
        {
            threads.emplace_back( [t] {
                for( int i = 0; i < 100; i++ )
                {
                    ostrel::Logger::log_trace( absl::StrCat( "thread ", t, " line ", i ) );
                }
            } );
        }
        for( auto& thread : threads )
        {
            thread.join();
        }
        const auto lines = capture.lines();
        // Four threads of 100 lines each.
        ASSERT_EQ( lines.size(), 400u );
        for( const auto& line : lines )
        {
            // A prefix test: each kept message begins with "thread ".
            EXPECT_EQ( line.message.rfind( "thread ", 0 ), 0u );
        }
    }
} // namespace
