/*
 * Each service forwards to the current Program or its driver, so every call except executableDir
 * needs a live Program, and the same game code runs under whichever driver the program was built
 * with.
 */
#include "runtime/services.h"

#include <QCoreApplication>

#include "runtime/driver.h"
#include "runtime/program.h"

namespace rt {

namespace {
// Program::current asserts that a program exists.
Driver& driver() { return Program::current().driver(); }
}  // namespace

uint32_t tickCount() { return driver().tickCount(); }
void sleepMs(uint32_t ms) { driver().sleep(ms); }
void doEvents() { driver().doEvents(); }
void playSound(const std::string& path) { driver().playSound(path); }
void msgBox(const std::string& text, int style, const std::string& caption) {
  driver().messageBox(text, style, caption);
}
// Values queued with scriptRandom come out first.
float rnd() { return Program::current().rnd(); }
void endProgram() { throw ProgramEnded{}; }

std::string executableDir() { return QCoreApplication::applicationDirPath().toStdString(); }

}  // namespace rt
