// text_out — where the sysop's commands write (standard output). Not the standard streams: those bring the C++ library's locale machinery into lhall, and
// every waiting door would carry it in its resident size.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <concepts>
#include <string>
#include <string_view>

namespace lhall {

class TextOut {
public:
    virtual ~TextOut() = default;
    virtual void Put(std::string_view text) = 0;

    TextOut& operator<<(std::string_view text) {
        Put(text);
        return *this;
    }
    TextOut& operator<<(char c) {
        Put(std::string_view(&c, 1));
        return *this;
    }
    template <std::integral Number>
        requires(!std::same_as<Number, char> && !std::same_as<Number, bool>)
    TextOut& operator<<(Number n) {
        Put(std::to_string(n));
        return *this;
    }
};

/// Written as it comes, so that a message before a long wait (an attach) is seen at once.
class DescriptorOut final : public TextOut {
public:
    explicit DescriptorOut(int fd) : fd_(fd) {}
    void Put(std::string_view text) override {
        while (!text.empty()) {
            const ssize_t n = ::write(fd_, text.data(), text.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // standard output closed: nothing more can be said
            text.remove_prefix(static_cast<size_t>(n));
        }
    }

private:
    int fd_;
};

}  // namespace lhall
