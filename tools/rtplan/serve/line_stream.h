// SPDX-License-Identifier: Apache-2.0
// An output stream that hands each finished line to a callback as soon as it is written:
// the progress of a command, passed on while the command runs.
#ifndef RTPLAN_TOOLS_RTPLAN_SERVE_LINE_STREAM_H
#define RTPLAN_TOOLS_RTPLAN_SERVE_LINE_STREAM_H

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

namespace rtplan::tool {

class LineBuffer : public std::streambuf {
public:
    explicit LineBuffer(std::function<void(const std::string&)> onLine)
        : onLine_(std::move(onLine)) {}
    // Hands over what is left after the last line feed.
    void Flush() {
        if (!pending_.empty()) onLine_(pending_);
        pending_.clear();
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (traits_type::to_char_type(c) == '\n') {
            onLine_(pending_);
            pending_.clear();
        } else {
            pending_ += traits_type::to_char_type(c);
        }
        return c;
    }

private:
    std::function<void(const std::string&)> onLine_;
    std::string pending_;
};

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_SERVE_LINE_STREAM_H
