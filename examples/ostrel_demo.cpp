#include "examples/demos.h"

int main()
{
    run_scalar_function_demo();
    run_surface_demo();
    return 0;
}
