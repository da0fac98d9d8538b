/*
 * Runs every Qt Test class registered through RegisterQtTest from one program. Registration fills
 * a map keyed by class name before main runs. main then does one of three things: it lists each
 * class's test slots as Class.function, runs one class (or one function of it), or runs every
 * class in name order and sums their results. Each run builds a fresh instance from the stored
 * factory, so classes share no object between runs.
 */
#include "tests/qtest/qtestsuites.h"

#include <QApplication>
#include <QByteArray>
#include <QMetaMethod>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brevant::test {

namespace {

// By class name, so that the order does not hang on the order of static initialisation.
std::map<std::string, QtTestFactory>& Suites() {
    // A function-local static is built on first use, so registrations made by other files' static
    // initialisers find it ready whatever order those run in.
    static std::map<std::string, QtTestFactory> suites;
    return suites;
}

// Picks what --list reports: private slots with no parameters, minus the *_data functions and the
// four fixture slots.
bool IsTestFunction(const QMetaMethod& method) {
    static const char* const special[] = {"initTestCase", "cleanupTestCase", "init", "cleanup"};
    if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private ||
        method.parameterCount() != 0)
        return false;
    const QByteArray name = method.name();
    if (name.endsWith("_data")) return false;
    for (const char* reserved : special) {
        if (name == reserved) return false;
    }
    return true;
}

int RunSuite(const std::string& name, const std::vector<char*>& qtestArguments) {
    // at() throws on an unknown name; main checks the name before calling, and the all-classes
    // loop passes only keys taken from the map.
    std::unique_ptr<QObject> suite = Suites().at(name)();
    // qExec takes a non-const char**, so it gets its own copy of the pointer list.
    std::vector<char*> arguments = qtestArguments;
    return QTest::qExec(suite.get(), static_cast<int>(arguments.size()), arguments.data());
}

}  // namespace

int RegisterQtTest(const char* className, QtTestFactory factory) {
    // emplace keeps the first factory registered under a class name; a later one with the same
    // name is dropped.
    Suites().emplace(className, std::move(factory));
    return 0;
}

}  // namespace brevant::test

int main(int argc, char** argv) {
    using namespace brevant::test;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);

    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& [name, factory] : Suites()) {
            std::unique_ptr<QObject> suite = factory();
            const QMetaObject* meta = suite->metaObject();
            // Starting at methodOffset skips the methods inherited from base classes, so only the
            // class's own slots are listed.
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                if (IsTestFunction(method))
                    std::printf("%s.%s\n", name.c_str(), method.name().constData());
            }
        }
        return 0;
    }

    // "Class.function" or "Class"; Qt Test takes the program's name, the function and the rest.
    std::vector<char*> arguments = {argv[0]};
    std::string selected;
    int rest = 1;
    // A first argument starting with '-' is a Qt Test option: no class was chosen, every class
    // runs, and all arguments pass on.
    if (argc >= 2 && argv[1][0] != '-') {
        selected = argv[1];
        rest = 2;
    }
    const std::string::size_type dot = selected.find('.');
    const std::string suite = selected.substr(0, dot);
    std::string function;
    if (dot != std::string::npos) {
        function = selected.substr(dot + 1);
        // function lives until main returns, so this pointer into its buffer stays valid through
        // every RunSuite call.
        arguments.push_back(function.data());
    }
    for (int i = rest; i < argc; ++i) arguments.push_back(argv[i]);

    if (!suite.empty()) {
        if (Suites().count(suite) == 0) {
            std::fprintf(stderr, "%s: no test class %s (--list lists them)\n", argv[0],
                         suite.c_str());
            return 2;
        }
        return RunSuite(suite, arguments);
    }
    int failures = 0;
    // qExec returns the number of failed tests, so the exit status is their total and is 0 only
    // when every class passed.
    for (const auto& entry : Suites()) failures += RunSuite(entry.first, arguments);
    return failures;
}
