// The yardstick for start-up time and memory: an empty Qt window the size of the title screen.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(452, 283);
  window.show();
  return app.exec();
}
