// A fresh folder for each test (a ScratchFolder), removed afterwards.
#pragma once

#include "scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class TestDir : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return scratch_.file(name); }

private:
    ScratchFolder scratch_;  // before dir, which names it

protected:
    const std::filesystem::path dir = scratch_.path();
};
