/*
 * Runs the frame field demo, the scalar function demo and the surface demo in that order.
 */
#include "demos.h"

int main()
{
    run_frame_field_demo();
    run_scalar_function_demo();
    run_surface_demo();
    return 0;
}
