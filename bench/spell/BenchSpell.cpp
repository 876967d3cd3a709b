// Live spelling of a 20,000-word page as it loads into the editor, against Hunspell's own
// spell calls over the same words (every occurrence, in page order) in the same run; and the
// spelling component's start (dictionary and user dictionary) with 100,000 user words against
// the same start without them, whose difference is what the user words add to start-up.

#include "platform/richtext/RichViewEdit.h"
#include "platform/spell/Spell.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include <hunspell.hxx>

using namespace qv;

namespace {

struct Fixture {
    RVDocument doc{std::make_shared<RVStyle>(RVStyle::MakeDefault())};
    std::vector<std::string> words;
};

const Fixture &Data()
{
    static Fixture f = [] {
        Fixture fx;
        // Help-text vocabulary with a misspelling now and then, 12 words a sentence.
        const QStringList vocabulary = QStringLiteral(
            "the author writes help pages for users who need clear answers about every command "
            "window dialog option setting project topic index keyword link image table compile "
            "output browser print document search select click open close save export import "
            "recieve teh occured seperate definately accomodate").split(u' ');
        int n = 0;
        while (n < 20000) {
            QString para;
            for (int s = 0; s < 4 && n < 20000; ++s) {
                for (int w = 0; w < 12 && n < 20000; ++w, ++n) {
                    if (w)
                        para += u' ';
                    para += vocabulary[(n * 7 + s * 3 + w * w) % vocabulary.size()];
                }
                para += QStringLiteral(". ");
            }
            fx.doc.AddNL(para, 0, 0);
        }
        static const QRegularExpression re(QStringLiteral("[\\p{L}\\p{M}\\p{Nd}]+(?:['\\x{2019}][\\p{L}\\p{M}]+)*"));
        for (int i = 0; i < fx.doc.ItemCount(); ++i)
            for (auto it = re.globalMatch(fx.doc.GetItem(i).Text); it.hasNext();)
                fx.words.push_back(it.next().captured().toStdString());
        return fx;
    }();
    return f;
}

void BM_EditorLoadWithLiveSpelling(benchmark::State &state)
{
    const Fixture &fx = Data();
    for (auto _ : state) {
        state.PauseTiming();
        RVAddictSpell3 spell;
        QString error;
        spell.LoadDictionary(SpellLanguageOf(QStringLiteral("English")), error);
        RichViewEdit ed;
        ed.OnSpellingCheck = [&spell](const QString &w, int, bool &bad) { bad = !spell.WordAcceptable(w); };
        ed.SetLiveSpelling(true);
        state.ResumeTiming();
        ed.LoadDocument(fx.doc);
        // The highlighter underlines while the document is filled: done when the load returns.
        benchmark::DoNotOptimize(ed.document());
        state.PauseTiming();
        int marked = 0;
        for (QTextBlock b = ed.document()->begin(); b.isValid(); b = b.next())
            marked += b.layout() && !b.layout()->formats().isEmpty() ? 1 : 0;
        state.counters["underlined_paragraphs"] = marked;
        state.ResumeTiming();
    }
    state.counters["words"] = double(fx.words.size());
}

void BM_EditorLoadWithoutSpelling(benchmark::State &state)
{
    const Fixture &fx = Data();
    for (auto _ : state) {
        RichViewEdit ed;
        ed.LoadDocument(fx.doc);
        benchmark::DoNotOptimize(ed.document());
    }
}

void BM_HunspellSpellCalls(benchmark::State &state)
{
    const Fixture &fx = Data();
    Hunspell engine("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
    for (auto _ : state) {
        int bad = 0;
        for (const std::string &w : fx.words)
            bad += engine.spell(w) ? 0 : 1;
        benchmark::DoNotOptimize(bad);
    }
    state.counters["words"] = double(fx.words.size());
}

// A user dictionary of n distinct made-up words, one a line.
QString UserDictionary(int n)
{
    static QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/UserDictionary%1.txt").arg(n);
    if (!QFile::exists(file)) {
        QByteArray text;
        for (int i = 0; i < n; ++i)
            text += "quorvword" + QByteArray::number(i, 36) + '\n';
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }
    return file;
}

void BM_SpellingStartWithUserWords(benchmark::State &state)
{
    const QString file = UserDictionary(int(state.range(0)));
    for (auto _ : state) {
        RVAddictSpell3 spell;
        QString error;
        spell.LoadDictionary(SpellLanguageOf(QStringLiteral("English")), error);
        spell.SetUserDictionaryFile(file);
        benchmark::DoNotOptimize(spell.WordAcceptable(QStringLiteral("quorvword1")));
        state.counters["user_words"] = double(spell.UserWords().size());
    }
}

} // namespace

BENCHMARK(BM_SpellingStartWithUserWords)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorLoadWithLiveSpelling)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EditorLoadWithoutSpelling)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HunspellSpellCalls)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
