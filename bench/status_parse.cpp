// Times the status query's own work (read the document, build the records,
// publish them) against QJsonDocument::fromJson alone on the same text, for
// documents of 50, 500 and 5000 peers shaped like the newest client's output.
// The query parses with fromJson too: the ratio is what taking the members out
// and publishing them adds to the parse.
// Usage: bench_status_parse [repetitions-scale]
#include "NetBirdModule.h"
#include "StatusDocumentWriter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double scale = argc > 1 ? std::max(0.01, atof(argv[1])) : 1.0;
    std::printf("%8s %10s %8s %16s %16s %7s\n", "peers", "bytes", "runs", "fromJson (ms)", "parse+pub (ms)", "ratio");
    for (const int peers : {50, 500, 5000}) {
        const QByteArray text = DocumentWriter(unsigned(peers)).status(peers);
        if (!NetBirdModule::NBStatusFromOutput(text) || NetBirdModule::Peers()->size() != peers) {
            std::fprintf(stderr, "document of %d peers did not load\n", peers);
            return 1;
        }
        const int runs = std::max(5, int(scale * 200000 / peers));
        std::vector<double> alone, ours;
        alone.reserve(runs);
        ours.reserve(runs);
        QElapsedTimer timer;
        for (int r = 0; r < runs; ++r) { // interleaved, so both see the same machine load
            timer.start();
            {
                const QJsonDocument doc = QJsonDocument::fromJson(text);
                if (doc.isNull())
                    return 1;
            }
            alone.push_back(timer.nsecsElapsed() / 1e6);
            timer.start();
            if (!NetBirdModule::NBStatusFromOutput(text))
                return 1;
            ours.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double a = median(alone), o = median(ours);
        std::printf("%8d %10lld %8d %16.3f %16.3f %7.2f\n", peers, qlonglong(text.size()), runs, a, o, o / a);
    }
    return 0;
}
