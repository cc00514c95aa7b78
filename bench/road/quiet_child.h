// Starting a program as a child process with its output thrown away, for the
// benchmarks that time the print command and its peers.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts args[0] with args, stdout and stderr to /dev/null, after flushing
// this process's stdout (so that the child does not write its buffered lines
// again): the child's process id, or -1 when it could not be started.
pid_t StartQuietChild(const std::vector<std::string> &args);
