#pragma once
#include <QIcon>

// The program's icon, drawn rather than shipped: a rounded square in the edition's
// colour with a white cross. Every window without an icon of its own shows it.
QIcon IconaProgramma();
