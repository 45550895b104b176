// The real engine on pages drawn by the test, tilted by known angles.
#include "media/ocr/recognize.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "pagewell/testing/temp_dir.hpp"
#include "test_pages.hpp"

namespace media::ocr {
namespace {

namespace fs = std::filesystem;

// A page to draw and read back: `code` goes to the engine as the language, and `as_rgba` chooses
// between handing over raw pixels and a PNG.
struct LanguagePage {
    const char* code;
    double tilt;  // degrees, clockwise as displayed
    bool as_rgba;
    std::string text;
};

// Tilts go both ways and stay inside the five degrees that the skew search covers, and each of the
// two input routes serves two languages.
const std::vector<LanguagePage> pages = {
    {"eng", 2.0, true,
     "The library opens at nine in the morning and closes at six in the evening.\n"
     "Visitors may borrow up to twelve books for three weeks, and renew them twice\n"
     "online or at the front desk. Quiet rooms on the second floor can be booked\n"
     "for study groups of four to eight people. Please return borrowed equipment\n"
     "such as laptops and headphones before closing time, so that the next visitor\n"
     "finds everything charged and ready to use."},
    {"deu", -3.0, false,
     "Die Bücherei öffnet um neun Uhr morgens und schließt um sechs Uhr abends.\n"
     "Besucher dürfen bis zu zwölf Bücher für drei Wochen ausleihen und sie zweimal\n"
     "verlängern. Ruhige Räume im zweiten Stock können für Lerngruppen von vier bis\n"
     "acht Personen reserviert werden. Bitte geben Sie ausgeliehene Geräte wie\n"
     "Laptops und Kopfhörer vor Schließung zurück, damit der nächste Besucher alles\n"
     "geladen und bereit vorfindet."},
    {"fra", 4.5, true,
     "La bibliothèque ouvre à neuf heures du matin et ferme à six heures du soir.\n"
     "Les visiteurs peuvent emprunter jusqu'à douze livres pendant trois semaines et\n"
     "les prolonger deux fois. Des salles calmes au deuxième étage peuvent être\n"
     "réservées pour des groupes de quatre à huit personnes. Veuillez rendre le\n"
     "matériel prêté avant la fermeture, afin que le prochain visiteur trouve tout\n"
     "chargé et prêt à être utilisé."},
    {"spa", -2.5, false,
     "La biblioteca abre a las nueve de la mañana y cierra a las seis de la tarde.\n"
     "Los visitantes pueden pedir prestados hasta doce libros durante tres semanas y\n"
     "renovarlos dos veces. Las salas tranquilas del segundo piso se pueden reservar\n"
     "para grupos de estudio de cuatro a ocho personas. Por favor, devuelva el equipo\n"
     "prestado antes del cierre, para que el próximo visitante lo encuentre todo\n"
     "cargado y listo para usar."},
};

// Words with the punctuation around them removed.
std::vector<std::string> words_of(const std::string& text) {
    // Used on the drawn text and on the recognised text alike, so both are cut up by the same
    // rules before they are compared.
    std::vector<std::string> words;
    std::string current;
    // Trims from the two ends inward, so marks inside a word stay: "jusqu'à" remains one word,
    // while "(desk)." becomes "desk". A piece made of nothing but punctuation, or the gap between
    // two separators, adds no word.
    auto flush = [&] {
        const std::string punct = ".,;:!?\"()'";
        std::size_t b = 0, e = current.size();
        while (b < e && punct.find(current[b]) != std::string::npos) ++b;
        while (e > b && punct.find(current[e - 1]) != std::string::npos) --e;
        if (e > b) words.push_back(current.substr(b, e - b));
        current.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t') flush();
        else current.push_back(c == '\xE2' ? '\'' : c);
    }
    // The last word may have no separator after it and would otherwise be lost.
    flush();
    return words;
}

struct PageOutcome {
    // Starts out as an error, so each early return in recognize() leaves an outcome that the test
    // reports as failed.
    std::expected<RecognizedImage, OcrError> result = std::unexpected(OcrError{});
    double found_share = 0;
    std::string missing;
};

PageOutcome recognize(const LanguagePage& p) {
    PageOutcome outcome;
    std::expected<DecodedPage, PageDecodeError> page = std::unexpected(PageDecodeError{});
    if (p.as_rgba) {
        auto r = testing::render_text_rgba(p.text, 300, 1900, p.tilt);
        page = DecodedPage::from_rgba(r.rgba, r.width, r.height);
    } else {
        page = DecodedPage::from_encoded(testing::render_text_png(p.text, 300, 1900, p.tilt));
    }
    // The decoding error itself is not passed on; `result` keeps its default error.
    if (!page) return outcome;
    outcome.result = recognize_image(*page, p.code);
    if (!outcome.result) return outcome;
    std::map<std::string, int> seen;
    // Counts how often each word was read. Every match below uses one up, so a word that stands
    // twice in the text, such as "for" in the English one, must be read twice to count twice.
    for (const auto& w : words_of(recognized_text(outcome.result->result))) ++seen[w];
    const auto expected = words_of(p.text);
    std::size_t found = 0;
    for (const auto& w : expected) {
        if (seen[w] > 0) {
            --seen[w];
            ++found;
        } else {
            outcome.missing += w + " ";
        }
    }
    // The share is taken of the words drawn, so extra words from the engine do not lower it. The
    // division needs a text with at least one word.
    outcome.found_share = static_cast<double>(found) / static_cast<double>(expected.size());
    return outcome;
}

// TMPDIR names the folder for as long as this lives; then it is as it was.
class TmpdirFor {
public:
    explicit TmpdirFor(const fs::path& folder) {
        // The value is copied before setenv replaces it, because the pointer from getenv may not
        // outlive that call. An empty `saved_` means that the variable was not set, and the
        // destructor then removes it instead of leaving it as an empty string.
        if (const char* old = std::getenv("TMPDIR")) saved_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TmpdirFor() {
        if (saved_) {
            ::setenv("TMPDIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    // A copy would restore the variable a second time, possibly in the middle of another
    // redirection.
    TmpdirFor(const TmpdirFor&) = delete;
    TmpdirFor& operator=(const TmpdirFor&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(RealEngine, TiltedPagesInFourLanguagesKeepTheirWords) {
    // The engine's own files go into a folder of this test, which must be empty when it is done.
    const pagewell::testing::TempDir folder("ocr-real");
    const fs::path tmp = folder.path();
    // Set before the threads start and undone after they are joined, since changing the
    // environment while other threads read it is not safe. Being declared after `folder`, it is
    // also destroyed first, so TMPDIR is restored while the folder object still exists.
    const TmpdirFor redirected(tmp);

    // The pages run side by side, as several scans may in the program.
    std::vector<PageOutcome> outcomes(pages.size());
    std::vector<std::thread> threads;
    // `outcomes` has its full size already, so each thread writes to its own element and nothing
    // is reallocated. `i` is captured by value because the loop goes on changing it.
    for (std::size_t i = 0; i < pages.size(); ++i) threads.emplace_back([i, &outcomes] { outcomes[i] = recognize(pages[i]); });
    // The outcomes may be read only after every thread has finished; all the checks then run on
    // the test's own thread.
    for (auto& t : threads) t.join();

    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& p = pages[i];
        const auto& o = outcomes[i];
        ASSERT_TRUE(o.result.has_value()) << p.code << ": " << o.result.error().message;
        // Allows for a few misread words: in a text of 80 words, four could be missing.
        EXPECT_GE(o.found_share, 0.95) << p.code << " missing: " << o.missing;
        ::testing::Test::RecordProperty(std::string("found_") + p.code, std::to_string(o.found_share));
        ASSERT_TRUE(o.result->angle.has_value()) << p.code;
        // The reported angle is the correction, not the tilt: the German page, drawn at -3
        // degrees, must report about +3.
        EXPECT_NEAR(*o.result->angle, -p.tilt, 0.5) << p.code;
        EXPECT_EQ(o.result->result.language, p.code);
        for (const auto& w : o.result->result.words) {
            EXPECT_FALSE(w.text.empty());
            EXPECT_GE(w.confidence, 0.0f);
            EXPECT_LE(w.confidence, 1.0f);
        }
    }
    // Looked at after the threads are done and while the folder still exists, so a file left
    // behind by the engine is seen.
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST(RealEngine, BlankPageGivesNoWords) {
    std::vector<std::uint8_t> rgba(600 * 400 * 4, 255);
    // Dereferenced without a check: 600 x 400 x 4 bytes are exactly what from_rgba needs. A page
    // without text must count as a success with an empty list, not as an error.
    auto result = recognize_page(*DecodedPage::from_rgba(rgba, 600, 400), "eng");
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_TRUE(result->words.empty());
    EXPECT_EQ(recognized_text(*result), "");
}

}  // namespace
}  // namespace media::ocr
