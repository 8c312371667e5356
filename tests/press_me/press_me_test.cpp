#include <gtest/gtest.h>

#include "Unit1.h"
#include "Unit2.h"
#include "headless/headless.h"

using namespace forms;

TEST(PressMe, Smoke) {
  headless::Desktop desk;
  desk.SetUser([](headless::Desktop& d) {
    EXPECT_FALSE(Form1->Button1->Visible());
    d.Advance(500);
    EXPECT_TRUE(Form1->Button1->Visible());
    d.PressKey(*Form1, Key::Enter);
  });
  EXPECT_EQ(Start(desk, "/usr/bin/Tumbrik", ProgramMain), 0);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(desk.WindowsAlive(), 0);
}
