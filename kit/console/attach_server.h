// attach_server — publishes the door's local console on its node's socket: the console
// decorator the process wiring wraps round the real console. Watchers get frames the
// renderer makes from the cell model (never the caller's bytes); their keys come out of
// ReadKey() as local keys. It never waits on a watcher: one that falls behind is dropped.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kit/console/attach_socket.h"
#include "kit/console/keys.h"
#include "kit/console/text_screen.h"
#include "kit/core/clock.h"
#include "kit/core/console.h"

namespace hw {

class Door;

class AttachServer final : public LocalConsole {
public:
    /// Watchers at once (connections past their hello); one more is refused with a message.
    static constexpr size_t kMaxWatchers = 8;
    /// Connections still owing their first byte: closed after kHelloMs, and at most this many
    /// at once (the oldest is closed for the next), so silent ones never lock a sysop out.
    static constexpr size_t kMaxAwaitingHello = 8;
    static constexpr int64_t kHelloMs = 2000;
    /// Bytes a watcher may have unsent before it is dropped, and how long it may take none.
    static constexpr size_t kMaxPending = 256 * 1024;
    static constexpr int64_t kStallMs = 5000;

    AttachServer(std::unique_ptr<LocalConsole> inner, Clock& clock);
    /// Shows the watchers the last picture, tells them the door has ended, removes the socket.
    ~AttachServer() override;
    AttachServer(const AttachServer&) = delete;
    AttachServer& operator=(const AttachServer&) = delete;

    /// Starts publishing once start-up knows the caller's node: the socket node<N>.sock in
    /// the run directory (door.env), or node<N>-<pid>.sock when another door of the node
    /// still listens on the first (each door removes only its own when it ends). A directory
    /// that is unsafe or unusable, or a name taken by anything else, means the door runs
    /// unpublished; the error log and the console's notice say why, nothing is said on the
    /// caller's line.
    void Publish(Door& door);
    bool Published() const { return listenFd_ >= 0; }
    size_t Watchers() const;

    void Write(std::string_view bytes) override;
    void NewLine() override { inner_->NewLine(); }
    /// The inner console's piece, then a frame as Write would make one (the attribute is
    /// not part of a frame).
    void WriteAt(int row, int col, std::string_view bytes, uint8_t attr) override;
    /// The same for the writer's piece in one colour.
    void WriteInColourAt(const ColouredText& piece) override;
    void SetCursor(int row, int col) override { inner_->SetCursor(row, col); }
    int CursorRow() const override { return inner_->CursorRow(); }
    int CursorCol() const override { return inner_->CursorCol(); }
    void ShowCursor(bool visible) override { inner_->ShowCursor(visible); }
    bool CursorVisible() const override { return inner_->CursorVisible(); }
    void SetWindow(int top, int bottom) override { inner_->SetWindow(top, bottom); }
    void SetAttr(uint8_t attr) override { inner_->SetAttr(attr); }
    uint8_t Attr() const override { return inner_->Attr(); }
    void ClearWindow() override { inner_->ClearWindow(); }
    void Bell() override;
    void PutCell(int row, int col, uint8_t ch, uint8_t attr) override {
        inner_->PutCell(row, col, ch, attr);
    }
    uint16_t Cell(int index) const override { return inner_->Cell(index); }

    /// The real keyboard's key first, then the watchers' in the order they came.
    std::string ReadKey() override;
    int InputFd() const override { return inner_->InputFd(); }
    /// The inner console's deadline, or an earlier one of the watchers' or their keys'.
    int64_t KeyDeadlineMs() const override {
        return watchers_.empty() && keys_.empty() ? inner_->KeyDeadlineMs() : EarliestKeyDeadlineMs();
    }

    /// The inner console's drawing, and a frame for each watcher. Without watchers (the
    /// usual case, in every pass of the wait) only the first.
    void Present() override {
        if (!watchers_.empty()) return PresentWithWatchers();
        inner_->Present();
    }
    /// A child program runs: the socket is handed on (watchers are told to reconnect, and
    /// find the child when it is a door of the kit for this node) and taken back after.
    void Suspend() override;
    void Resume() override;

    int ServiceFd() const override { return listenFd_ >= 0 ? epollFd_ : -1; }
    bool Service() override;
    bool Watched() const override;
    /// The real console's notice, and a line below the watchers' picture.
    void Notice(std::string_view line) override;

    /// Lines other nodes sent, kept until line input shows them; more are dropped.
    static constexpr size_t kMaxNodeMessages = 16;
    std::string TakeNodeMessage() override {
        return nodeMessages_.empty() ? inner_->TakeNodeMessage() : TakeOwnNodeMessage();
    }

private:
    struct Watcher {
        int fd{-1};
        char hello{0};  // 0 until the first byte came
        bool fresh{true};  // owes a full frame
        bool dropped{false};
        bool closeWhenSent{false};
        KeyDecoder decoder;
        TextScreen shown;  // what its terminal shows
        int bellsRung{0};
        std::string pending;
        int64_t pendingSinceMs{-1};
        int64_t acceptedMs{0};
        attach::MessageReader inbox;  // a node message's bytes as they come
    };

    // Kept out of the short calls above, which every pass of the wait makes.
    [[gnu::noinline]] void PresentWithWatchers();
    [[gnu::noinline]] void WriteInColourAtWatched(const ColouredText& piece);
    [[gnu::noinline]] int64_t EarliestKeyDeadlineMs() const;
    [[gnu::noinline]] std::string TakeOwnNodeMessage();
    bool Listen();
    void TellUnpublished(const std::string& why);
    void Unpublish(char farewell);
    void Accept();
    void Refuse(int fd, const std::string& why);
    void Read(Watcher& w);
    void Flush(Watcher& w);
    void Send(Watcher& w, const std::string& bytes);
    void Frame(Watcher& w, const TextScreen& now);
    void TakeKeys(Watcher& w);
    void ReadNodeMessage(Watcher& w, std::string_view bytes);
    void Sweep();
    void MakeRoomToAwaitHello();
    void DropSilent(int64_t now);
    bool AttachRefusedAsFull(Watcher& w);
    TextScreen Snapshot() const;
    std::string Info() const;

    std::unique_ptr<LocalConsole> inner_;
    Clock& clock_;
    Door* door_{nullptr};
    int node_{0};
    std::string name_;  // the socket's name in the run directory once it has one
    int dirFd_{-1}, listenFd_{-1}, epollFd_{-1};
    dev_t sockDev_{0};
    ino_t sockIno_{0};
    std::vector<std::unique_ptr<Watcher>> watchers_;
    std::deque<std::string> keys_;
    std::deque<std::string> nodeMessages_;
    bool suspended_{false};
    int bells_{0};
    int64_t lastFrameMs_{0};
};

}  // namespace hw
