/*
 * Starts the program on the Qt driver and shows the title window first.
 */
#include "runtime/qt_driver.h"
#include "screens/frmTitle.h"

int main(int argc, char** argv) {
  return rt::runProgram(argc, argv, [] { frmTitle::instance().Visible = true; });
}
