/*
 * A ControlWork whose methods add their name to calls and return the public fields. Route tests
 * can set the replies and check which work ran and in what order; start_program also keeps each
 * StartParams it receives.
 */
#pragma once

#include <string>
#include <vector>

#include "service/hub/api/control_work.hpp"

namespace tessarn {

// Records which work the routes called and answers with fixed texts.
class FakeControlWork final : public ControlWork {
public:
    std::string_view expected_digest() const override { return digest; }
    std::string start_program(const StartParams& params) override {
        calls.push_back("start");
        started.push_back(params);
        return start_reply;
    }
    std::string stop_child() override {
        calls.push_back("stop");
        return "";
    }
    std::string logs_snapshot() override {
        calls.push_back("logs");
        return logs;
    }

    std::string digest = std::string(64, 'a');
    std::string start_reply = "started";
    std::string logs = "a\n\nb\n";
    std::vector<std::string> calls;
    std::vector<StartParams> started;
};

}  // namespace tessarn
