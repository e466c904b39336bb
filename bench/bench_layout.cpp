// What: reading a layout file that is far larger than any the program writes, as the window does at
// start-up (the file read whole, only its sections GEN_1..GEN_50 kept, the fifty objects built), and
// the same bytes parsed with every section kept, as a reader without a section filter would.
// Input: layouts of 10,000, 20,000 and 40,000 objects of one value each (about 86 bytes a
// section; 40,000 objects make 3.4 MB), in a folder under /tmp.
// Targets: the 40,000-object layout read in under 100 ms, and the time growing in proportion to the
// number of objects (twice the objects, about twice the time).

#include "dashboard/LayoutFile.h"
#include "platform/IniFile.h"
#include "records/DashboardModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray layoutOf(int n)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += "[GEN_" + QByteArray::number(i) +
               "]\nTag=1\nPage=1\nWidth_1=170\nHeight_1=96\nPos_X_1=4\nPos_Y_1=4\nObj=1\nObj1_Type=3\n\n";
    return out;
}

QString layoutFile(int n)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("objects%1.loc").arg(n));
    if (!QFile::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(layoutOf(n)) < 0)
            return QString();
    }
    return path;
}

void BM_StartupLayoutRead(benchmark::State &state)
{
    const QString path = layoutFile(int(state.range(0)));
    for (auto _ : state) {
        qn::DashboardModel model;
        model.activeSet = 1;
        qn::loadLayoutFile(model, path);
        if (model.objectCount() != qn::DashboardModel::MaxObjects)
            state.SkipWithError("not fifty objects");
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_StartupLayoutRead)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_ParseEverySection(benchmark::State &state)
{
    const QByteArray bytes = layoutOf(int(state.range(0)));
    for (auto _ : state) {
        const qn::IniFile ini = qn::IniFile::parse(bytes);
        qn::DashboardModel model;
        model.activeSet = 1;
        qn::readLayout(model, ini);
        benchmark::DoNotOptimize(model.objectCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseEverySection)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
