// What reading a setup file found, as the desktop lists it: the same lines as the command
// line's check, at most a screenful of them.
#pragma once

#include <QString>

#include "model/setupfile.h"

// "Some lines of NAME were not read as written:" and the findings, one a line ("NAME:12:
// reason"); past 15 of them, how many more there are and how to list them all.
QString FindingsText(const QString& fileName, const brevant::SetupFileReport& report);
