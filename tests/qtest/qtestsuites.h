// Several Qt Test classes in one program, so that a folder's suites are built and linked once.
// Each class registers itself in place of QTEST_MAIN; the program's main (qtestmain.cpp) lists
// and runs them:
//   PROGRAM --list                  every Class.function, one a line (what ctest is told)
//   PROGRAM Class.function [OPTION...]  that function, with the class's init and cleanup
//   PROGRAM Class [OPTION...]           every function of the class
//   PROGRAM                             every class, one after the other
// OPTION: Qt Test's own, such as -v2 or -o.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace brevant::test {

using QtTestFactory = std::function<std::unique_ptr<QObject>()>;

// For BREVANT_QTEST only. Returns a value so that the registration can initialise a static.
int RegisterQtTest(const char* className, QtTestFactory factory);

}  // namespace brevant::test

#define BREVANT_QTEST(Class)                                              \
    static const int Class##Registered = ::brevant::test::RegisterQtTest( \
        #Class, [] { return std::unique_ptr<QObject>(std::make_unique<Class>()); })
