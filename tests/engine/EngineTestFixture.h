// The fixture every engine test runs in: the engine-wide state that tests
// change (the global properties, the command name, the mouse and click
// state, the security restrictions, the run's flags) is saved before each
// test and put back after it, so that no test sees what an earlier one left
// behind, in whatever order they run.
#pragma once

#include "QVGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class EngineGlobalsKept : public testing::EmptyTestEventListener {
public:
    EngineGlobalsKept();
    void OnTestStart(const testing::TestInfo&) override;
    void OnTestEnd(const testing::TestInfo&) override;

private:
    // One global's save and restore.
    struct Kept {
        std::function<void()> save;
        std::function<void()> restore;
    };
    template<typename T> void Keep(T& global);

    std::vector<Kept> m_kept;
    // The global properties as they were, with a reference to each value
    // they held.
    QVGlobalProperties m_properties {};
};
