// How long one update of the problems table takes with 5,000 problems, as a
// poll brings it: the model alone, and with the window's sorting proxy and a
// table view on top (offscreen), each for the kinds of change a poll brings.
//
// Usage: bench_problems [--repeat N]

#include "ProblemsModel.h"
#include "ProblemsProxyModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int problemCount = 5000;
constexpr int servicesPerHost = 10;

const char *const states[] = {"CRITICAL", "WARNING", "UNKNOWN", "CRITICAL"};

// Problem `i` of a generation: services of 500 hosts, every 50th a host.
// `stateShift` moves every 10th problem to another state; `generation`
// renames a share of them so that they read as gone and new.
NagiosObjectInfo problem(int i, int stateShift, int renamedEvery, int generation)
{
    NagiosObjectInfo info;
    const int host = i / servicesPerHost;
    const QString hostName = QStringLiteral("host-%1").arg(host, 4, 10, QLatin1Char('0'));
    const bool renamed = renamedEvery > 0 && i % renamedEvery == 0;
    const QString suffix = renamed ? QStringLiteral("-g%1").arg(generation) : QString();
    if (i % 50 == 0) {
        info.objectType = 0;
        info.objectName = hostName + suffix;
        info.objectStatus = QStringLiteral("HOSTDOWN");
    } else {
        info.objectType = 1;
        info.objectName = QStringLiteral("Service %1%2:%3").arg(i % servicesPerHost).arg(suffix, hostName);
        info.objectStatus = QString::fromLatin1(states[(i + (i % 10 == 0 ? stateShift : 0)) % 4]);
    }
    info.objectHandled = i % 7 == 0 ? NagiosObjectInfo::Acknowledged : NagiosObjectInfo::NotHandled;
    info.objectLink = QStringLiteral("http://nagios.example/nagios/cgi-bin/extinfo.cgi?type=2&host=") + hostName;
    return info;
}

QList<NagiosObjectInfo> generation(int stateShift, int renamedEvery, int number)
{
    QList<NagiosObjectInfo> list;
    list.reserve(problemCount);
    for (int i = 0; i < problemCount; ++i)
        list.append(problem(i, stateShift, renamedEvery, number));
    return list;
}

struct Scenario
{
    const char *name;
    // The table before the timed update, and the update.
    QList<NagiosObjectInfo> before;
    QList<NagiosObjectInfo> after;
};

enum class Setup { ModelOnly, WithProxy, WithView };

double medianMs(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// One timed update, on fresh objects each round.
double timeUpdate(const Scenario &scenario, Setup setup)
{
    ProblemsModel model;
    std::unique_ptr<ProblemsProxyModel> proxy;
    std::unique_ptr<QTableView> view;
    if (setup != Setup::ModelOnly) {
        proxy = std::make_unique<ProblemsProxyModel>();
        proxy->setSourceModel(&model);
        proxy->sort(ProblemsModel::StateColumn);
    }
    if (setup == Setup::WithView) {
        view = std::make_unique<QTableView>();
        view->setModel(proxy.get());
        view->setSortingEnabled(true);
        view->sortByColumn(ProblemsModel::StateColumn, Qt::AscendingOrder);
        view->resize(1000, 500);
        view->show();
    }
    const QString profile = QStringLiteral("Nagios");
    model.setProfileProblems(profile, scenario.before);
    if (view) {
        view->selectRow(100);
        QCoreApplication::processEvents();
    }

    QElapsedTimer timer;
    timer.start();
    model.setProfileProblems(profile, scenario.after);
    if (view)
        QCoreApplication::processEvents(); // the view's relayout and repaint
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int repeat = 5;
    const QStringList arguments = app.arguments();
    const int at = int(arguments.indexOf(QStringLiteral("--repeat")));
    if (at > 0 && at + 1 < arguments.size())
        repeat = std::max(1, arguments.at(at + 1).toInt());

    const QList<NagiosObjectInfo> base = generation(0, 0, 0);
    const Scenario scenarios[] = {
        {"first fill (empty -> 5000)", {}, base},
        {"nothing changed", base, base},
        {"10% changed state", base, generation(1, 0, 0)},
        {"10% gone, 10% new", base, generation(0, 10, 1)},
        {"50% gone (alternate rows), 50% new", base, generation(0, 2, 1)},
        {"all gone (5000 -> 0)", base, {}},
    };

    std::printf("One update of the problems table, %d problems, median of %d rounds (ms)\n", problemCount, repeat);
    std::printf("%-38s %10s %12s %14s\n", "update", "model", "+ proxy", "+ proxy + view");
    for (const Scenario &scenario : scenarios) {
        std::printf("%-38s", scenario.name);
        for (Setup setup : {Setup::ModelOnly, Setup::WithProxy, Setup::WithView}) {
            QList<double> times;
            for (int round = 0; round < repeat; ++round)
                times.append(timeUpdate(scenario, setup));
            std::printf(setup == Setup::ModelOnly ? " %10.2f" : setup == Setup::WithProxy ? " %12.2f" : " %14.2f",
                        medianMs(times));
        }
        std::printf("\n");
    }
    return 0;
}
