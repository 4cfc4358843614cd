#include "simulation.h"

#include <QtTest>

// Many copies of the game core on a modelled network, under faults, in virtual time: for every
// seed the boards come to agree, hold every move that reached the room, and nothing grows
// without bound.
class tst_Simulation : public QObject
{
    Q_OBJECT
private slots:
    void seeds_data();
    void seeds();
};

void tst_Simulation::seeds_data()
{
    QTest::addColumn<quint32>("seed");
    const int count = qEnvironmentVariableIntValue("TESSARIN_SIM_SEEDS");
    for (quint32 seed = 1; seed <= quint32(count > 0 ? count : 2000); ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void tst_Simulation::seeds()
{
    QFETCH(quint32, seed);
    Simulation sim(seed);
    const Simulation::Outcome outcome = sim.run();
    if (!outcome.failure.isEmpty())
        qInfo().noquote() << outcome.log.join(QLatin1Char('\n'));
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
}

QTEST_GUILESS_MAIN(tst_Simulation)
#include "tst_simulation.moc"
