// How long the main loop of the test build stalls, for the tray click benchmark. Two
// figures: the longest single pass of the loop's work (from the end of one wait for
// events to the start of the next), and the most a 1 ms timer ran past its due time
// (which also counts the time the process was not scheduled at all). SIGHUP starts a
// measurement; SIGWINCH writes "<longest pass> <latest timer>" in milliseconds to the
// report file. The web engine keeps SIGUSR1 and SIGUSR2 for itself.
#pragma once

#include <string>

namespace quillora::e2e {

// Installs the probe on the default main context; `report` is the file it writes.
void install_stall_probe(std::string report);

}  // namespace quillora::e2e
