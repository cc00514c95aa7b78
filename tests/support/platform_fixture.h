// A test fixture that gives every test a fresh, empty machine root.
#pragma once

#include <gtest/gtest.h>

#include <string>

class ZvPlatformTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string m_root; // host folder of this test's machine
};
