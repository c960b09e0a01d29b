#pragma once
// The largest render target the program's graphics context allows, for the unwrap size.
// Makes the application's context current first; 0 when no context is current afterwards (a batch run without an
// OpenGL driver), in which case no graphics call is made.
int QueryRenderbufferLimit();
