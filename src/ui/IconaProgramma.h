#pragma once
#include <QIcon>

// The program's icon, drawn rather than shipped: a rounded square in the edition's
// colour with a white cross. Every window without an icon of its own shows it, and the
// desktop menu's icons are written from it at build time (tools/crea_icone.cpp).
QIcon IconaProgramma();
