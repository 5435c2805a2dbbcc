// files — the door's own files: read one with a bound, replace one whole, and change one
// that every node changes too.
#include <string>

#include <hingework/hingework.h>

constexpr int16_t kLocation = 500;  // the error log's location code for this door's steps

void Files(hw::Door& door) {
    hw::StartDoor(door);
    // Visits on every node: read, changed and replaced under the lock all nodes take.
    int visits = 0;
    hw::UpdateSharedFile(door, "VISITS.DAT", [&](std::string_view current) {
        visits = current.empty() ? 1 : std::stoi(std::string(current)) + 1;
        return std::to_string(visits);
    });
    // A file of this node's only: replaced whole, never left half-written.
    hw::ReplaceFile("LASTCALL.TXT", door.rec.userName + "\r\n", kLocation);
    const std::string last = hw::ReadBoundedFile("LASTCALL.TXT", 1024, kLocation);
    hw::DisplayText(door, "Visit " + std::to_string(visits) + ", last caller " +
                              last.substr(0, last.find('\r')), {.newline = 1});
    hw::EndDoor(door, "N");
}

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, Files); }
