// nodes — who is on the other nodes of this BBS, and a line to one of their callers.
#include <string>

#include <hingework/hingework.h>

void Nodes(hw::Door& door) {
    door.rec.doorTitle = "Nodes";
    hw::StartDoor(door);
    for (const hw::NodeCaller& n : hw::WhoIsOn(door)) {
        hw::DisplayText(door, "Node " + std::to_string(n.node) + ": ");
        hw::DisplayLiteral(door, n.caller + " in " + n.door, {.newline = 1});
    }
    if (!hw::SendNodeMessage(door, 9, "Hello, node 9!"))
        hw::DisplayText(door, "Nobody is on node 9.", {.newline = 1});
    hw::EndDoor(door, "N");
}

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, Nodes); }
