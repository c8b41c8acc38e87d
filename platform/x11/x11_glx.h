#pragma once

// Which GLX context is current on this thread, by its identity alone: for the modules that keep
// GL objects a context at a time. nullptr when none is.
void* CurrentGLXContext();
