#pragma once

// Each library's main road, run by ostrel_demo.

void run_frame_field_demo();
void run_scalar_function_demo();
void run_surface_demo();
