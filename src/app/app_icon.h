#pragma once
// The program's main icon (a transmitter in the snow pack, drawn in SVG).
#include <QIcon>

QIcon MainIcon();
