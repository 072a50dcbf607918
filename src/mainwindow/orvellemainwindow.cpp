#include "orvellemainwindow.h"

// Placeholder until the main window lands.
OrvelleMainWindow::OrvelleMainWindow(QWidget *parent) : QWidget(parent), ui(nullptr) {}
OrvelleMainWindow::~OrvelleMainWindow() {}
void OrvelleMainWindow::updateAgentAdicionalInfo(Agent *) {}
void OrvelleMainWindow::mapTicked(qreal) {}
void OrvelleMainWindow::sliderModed(int) {}
void OrvelleMainWindow::tooglePlayPauseBtn() {}
void OrvelleMainWindow::toPlayBtn() {}
void OrvelleMainWindow::resizeEvent(QResizeEvent *) {}
void OrvelleMainWindow::showEvent(QShowEvent *) {}
void OrvelleMainWindow::changeEvent(QEvent *) {}
void OrvelleMainWindow::loadEmotionMap(QString) {}
