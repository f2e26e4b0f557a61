// Forced into the project's sources by GCC before 13 (ostrel_set_compile_options). Its AVX-512
// intrinsics make undefined vectors from self-initialised variables, which it then reports
// as uninitialised in every caller they are inlined into: hundreds of false warnings through
// Eigen's products with -march=native. The warnings are ignored on those headers' own lines
// only (a diagnostic follows the line it points at); the project's code keeps them.
#pragma once
#if defined( __AVX512F__ )
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif
