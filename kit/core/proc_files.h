// proc_files — what the kernel says of processes under /proc, read with plain system calls
// rather than the standard streams and std::filesystem: those bring the C++ library's whole
// locale machinery into every door, a good part of its resident size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

/// The whole of a /proc file ("" when it cannot be read; at most some 1 MiB).
std::string ReadProcFile(const std::string& path);

/// The numbers in text (a /proc list of process ids), in order.
std::vector<int> NumbersIn(std::string_view text);

/// The entries of a directory whose names are numbers (tasks, descriptors), as numbers.
std::vector<int> NumberedEntries(const std::string& path);

/// The fields of a /proc/<pid>/stat line after the program's name: the name is in
/// parentheses and may hold any character, ")" and blanks too, so they start after the last
/// ")". Field 0 is the state; empty when the line is not one.
std::vector<std::string_view> StatFieldsAfterName(std::string_view stat);

/// When this process started, on the real-time clock in nanoseconds: from its start in
/// clock ticks since boot, so up to one tick early. -1 when /proc cannot say.
int64_t ThisProcessStartedAtNs();

}  // namespace hw
