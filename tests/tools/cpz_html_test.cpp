// cpz html: the sample issue and an issue made by hand as static HTML. html_check.py parses
// every file and checks links, images, and that each page's words (as the text-file stream
// of printing gives them), its headings and its links are in its HTML; the hand-made pages
// check the structure code by code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../common/current_issue.h"
#include "../common/files.h"
#include "../toolkit/screen_testutil.h"
#include "platform/dos.h"
#include "print/printer.h"
#include "store/sections.h"
#include "store/issue.h"

namespace {

namespace fs = std::filesystem;

// Runs the cpz program as a separate process to turn an issue into a site, then opens the same
// issue in this process to work out what the site should contain. WriteExpectations walks the raw
// codes of each page and writes text files, which a Python script compares with the HTML. One test
// takes the built sample issue, another builds a small issue from texts and also looks for exact
// fragments, and the last expects a refusal. Programs are judged by their exit status.
int Run(const std::string& command)
{
    const int status = std::system(command.c_str());
    // The exit status has a meaning just when the process ended normally. -1 lies outside 0 to
    // 255, so it cannot be taken for a program's own result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The arguments reach the shell as written, so a test can append a redirection of its own.
int Cpz(const std::string& args)
{
    return Run(std::string(BUILD_DIR) + "/cpz " + args + " >/dev/null");
}

// cpz html with its standard error kept in `err`.
int CpzHtmlRun(const std::string& args, const fs::path& err)
{
    return Run(std::string(BUILD_DIR) + "/cpz html " + args + " >/dev/null 2>" + err.string());
}

// Bytes below 128 are the same in both encodings and are copied, control codes included; the
// others go through the code page table, as 0xA4 becomes ñ in two bytes.
std::string Utf8(const std::string& cp437)
{
    std::string out;
    for (unsigned char c : cp437)
        if (c < 128) out += char(c);
        else AppendUtf8(out, Cp437ToUnicode(c));
    return out;
}

// Reads the issue of `dir` as the reader does at start-up (the DOS root is `dir`).
void OpenIssueHere(const fs::path& dir)
{
    ResetDos();
    SetDosRoot(dir.string());
    ShowOpenedIssue();
}

bool PageExistsIn(int target)
{
    return (target >= -2 && target <= int(CurrentIssue().Directory.LastPage)) || target == 1000;
}

// For every page: pN.txt its text-file stream, pN.opt the words the HTML may give otherwise
// (messages shown only under an adapter condition, the stream's forms of the telephone sign
// and of a large initial), pN.meta its headings and link targets.
void WriteExpectations(const fs::path& issue, const fs::path& expect)
{
    OpenIssueHere(issue);
    fs::create_directories(expect);
    for (int p = -2; p <= int(CurrentIssue().Directory.LastPage); ++p) {
        uint16_t error = 0;
        const int h = DosCreate("stream.txt", false, &error);
        WritePageText(h, int16_t(p));
        DosClose(h, &error);
        WriteHostFile(expect / ("p" + std::to_string(p) + ".txt"), Utf8(ReadHostFile(issue / "stream.txt")));
        const PageRange r = LoadPage(int16_t(p));
        std::string optional, meta;
        auto byte = [&](uint32_t i) { return i < r.End ? SectionByte(uint16_t(i)) : uint8_t(0); };
        auto number = [&](uint32_t& i) {
            std::string digits;
            while (i < r.End && byte(i) != '.') digits += char(byte(i++));
            return std::atoi(digits.c_str());
        };
        for (uint32_t i = r.Start; i < r.End; ++i) {
            const uint8_t c = byte(i);
            if (c == 221) {   // a comment: the rest of the line
                while (i < r.End && byte(i) != 13) ++i;
            } else if (c == 29) {
                ++i;
                number(i);
                if (byte(i + 1) == 2) {
                    i += 2;
                    optional += Utf8(GetMessage(int16_t(number(i)))) + "\n";
                }
            } else if (c == 195) {   // the telephone sign, "T" in the stream
                optional += "T\n";
            } else if (c == 218) {   // a large initial: its letter opens the word that follows
                std::string word(1, char(byte(i + 1)));
                for (uint32_t j = i + 8; j < r.End && byte(j) > ' '; ++j) word += char(byte(j));
                optional += Utf8(word) + "\n";
            } else if (c == 150 || c == 152) {
                std::string text;
                for (++i; i < r.End && byte(i) != 13; ++i) {
                    if (byte(i) == 2) {
                        ++i;
                        text += GetMessage(int16_t(number(i)));
                    } else if (byte(i) >= 32 && byte(i) != 221) {
                        text += char(byte(i));
                    }
                }
                meta += "heading " + Utf8(text) + "\n";
            } else if (c == 14 && byte(i + 1) >= '1' && byte(i + 1) <= '9') {
                ++i;
                std::string digits;
                while (byte(i) >= '0' && byte(i) <= '9') digits += char(byte(i++));
                const int target = std::atoi(digits.c_str());
                meta += (PageExistsIn(target) ? "link p" : "nolink p") + digits + ".html\n";
            }
        }
        WriteHostFile(expect / ("p" + std::to_string(p) + ".opt"), optional);
        WriteHostFile(expect / ("p" + std::to_string(p) + ".meta"), meta);
    }
    ResetDos();
}

int CheckSite(const fs::path& site, const fs::path& expect)
{
    return Run("python3 " + std::string(SOURCE_DIR) + "/tests/tools/html_check.py " + site.string() + " " +
               expect.string());
}

class CpzHtml : public ::testing::Test {
protected:
    fs::path Dir;
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga);
        Dir = MakeScratchDir("cpzhtml");
    }
    void TearDown() override
    {
        ResetDos();
        StopScreen();
        // After a failure the scratch directory stays, so the site and the expectations can be
        // compared by hand.
        if (!HasFailure()) fs::remove_all(Dir);
    }
};

TEST_F(CpzHtml, SampleIssueHasEveryPageWithItsWordsHeadingsAndLinks)
{
    fs::create_directories(Dir / "issue");
    fs::copy_file(fs::path(BUILD_DIR) / "issue" / "20.cpz", Dir / "issue" / "20.cpz");
    // every picture has its text in the source tree: no warning
    ASSERT_EQ(CpzHtmlRun("--source " + std::string(SOURCE_DIR) + "/issue " + (Dir / "issue").string() + " " +
                             (Dir / "site").string(), Dir / "err"), 0);
    EXPECT_EQ(ReadHostFile(Dir / "err"), "");
    WriteExpectations(Dir / "issue", Dir / "expect");
    for (int p = -2; p <= int(CurrentIssue().Directory.LastPage); ++p)
        EXPECT_TRUE(fs::exists(Dir / "site" / ("p" + std::to_string(p) + ".html"))) << p;
    EXPECT_EQ(CheckSite(Dir / "site", Dir / "expect"), 0);
    // A list of messages, one screen line each, is one item a sentence.
    const std::string solutions = ReadHostFile(Dir / "site" / "p17.html");
    for (const char* item : {"<li>Las negras sólo tienen una jugada:</li>",
                             "<li>El peón negro queda bloqueado por el rey blanco, y el rey negro no tiene otra casilla.</li>",
                             "<li>¡Enhorabuena si lo resolvió!</li>", "<li>1. Rb6!</li>", "<li>1... Rb8</li>"})
        EXPECT_NE(solutions.find(item), std::string::npos) << item << "\n" << solutions;
    // The pages' own structure: a table keeps its header and rows, a listing its lines, an
    // item under a flag or a bullet is one item over its lines, a label is the caption of
    // the picture beside it, and frames give no picture.
    struct Case {
        const char* File;
        const char* Fragment;
        bool Present;
    };
    const Case cases[] = {
        {"p8.html", "<thead><tr><th scope=\"col\">Salida</th><th scope=\"col\">Bits</th><th scope=\"col\">kHz</th>"
                    "<th scope=\"col\">Pesetas</th></tr></thead>", true},
        {"p8.html", "<tr><td>Conversor LPT</td><td>8</td><td>22</td><td>1.000</td></tr>", true},
        {"p8.html", "<tr><td><span class=\"boxed\">Sound Blaster</span></td><td>8</td><td>44</td><td>24.900</td></tr>", true},
        {"p8.html", "figura8.png", false},
        {"p10.html", "<pre><code>program Escala;\nuses Crt;\nconst\n  Nota: array[1..8] of Word =\n    (262, 294, 330, 349,\n", true},
        {"p10.html", "  NoSound\nend.\n</code></pre>", true},
        {"p3.html", "<li>España: nace un club de programadores en cada provincia.</li>", true},
        {"p3.html", "<li>Y en todo el mundo: más módems, más redes, más correo.</li>\n</ul>", true},
        {"p6.html", "<ul class=\"items\">\n<li>El altavoz del PC: lo tiene todo ordenador. Suena bajo y con ruido, pero suena.</li>", true},
        {"p6.html", "■", false},
        {"p21.html", "<figcaption>Paisaje de sierra al mediodía</figcaption>", true},
        {"p21.html", "<img class=\"decoration\" src=\"pic18.png\" alt=\"\"", true},
        {"p26.html", "<figcaption>Un ordenador de 1993 (por dentro, en la pág. 9)</figcaption>", true},
        {"p26.html", "figura26.png", false},
        {"p15.html", "<p class=\"label\">Entrevista de la redacción</p>", true},
        {"p5.html", "alt=\"Pantalla de un tracker: patrón 05", true},
        // a chart has its numbers as a table
        {"p8.html", "<details><summary>Los valores del gráfico</summary>\n<table>\n<thead><tr><th scope=\"col\">Salida</th>"
                    "<th scope=\"col\">Nota de 0 a 10</th></tr></thead>\n<tbody>\n<tr><th scope=\"row\">PC</th><td>3</td></tr>\n"
                    "<tr><th scope=\"row\">LPT</th><td>6</td></tr>\n", true},
    };
    for (const Case& c : cases) {
        const std::string html = ReadHostFile(Dir / "site" / c.File);
        EXPECT_EQ(html.find(c.Fragment) != std::string::npos, c.Present) << c.File << ": " << c.Fragment << "\n" << html;
    }
    const std::string css = ReadHostFile(Dir / "site" / "estilo.css");
    EXPECT_NE(css.find("@media (prefers-color-scheme: dark)"), std::string::npos);
    EXPECT_NE(css.find("@media print"), std::string::npos);
}

// A small issue whose pages use one code each where it matters for the HTML.
const char HandManifest[] =
    "code 20\nmode 1\nmessages file m.txt\nsection 1 start -2 file s1.txt\n"
    "section 2 start 1 file s2.txt key 40\njump 1 2\n"
    "layout -2 0 3 0 100 100 70\nlayout -1 0 4 0 100 100 70\nlayout 0 0 31 0 100 100 70\n"
    "layout 1 2 6 1 100 100 32\nlayout 2 1 7 3 100 100 64\n";
// Messages 1 .. 31 with the ones the pages and the exporter use; the list after them.
std::string HandMessages()
{
    std::vector<std::string> m(31);
    for (size_t k = 0; k < m.size(); ++k)
        m[k] = "m" + std::to_string(k + 1);
    m[0] = "número 20";
    m[2] = "Ayuda";
    m[3] = "Portada";
    m[5] = "Primera";
    m[6] = "Segunda";
    m[8] = "¡Texto incluido!";
    m[9] = "Monocromo";
    m[10] = "Color";
    m[24] = "Pág. ";
    m[26] = "REVISTA 20";
    m[30] = "Indice";
    std::string text;
    for (const std::string& line : m)
        text += line + "\n";
    return text + "\\<LIST>Información\n\\<SO>1 Redacción\\<DC1>\n\\<ENDLIST>fin\n\\<EOF>";
}
const char HandSection1[] =
    "\\<HEAD>Ayuda\nTexto de ayuda.\n\\<PAGE>\n"
    "\\<TITLE>Bienvenidos\n\\<PAGE>\n"
    "   \\<SO>1 Primera página\\<DC1>\n   \\<SO>2 Segunda página\\<DC1>\n   \\<SO>2\\<DC1> Segunda, por su número\n"
    "\\<ELEM>i2.\n\\<PAGE>\n\\<END>";
const char HandSection2[] =
    "\\<HEAD>¿Qué es la cooperación?\n"
    "\\<IND>Una línea con \\<DLE>énfasis\\<DC1> y \\xCEsubrayado\\xCF que se\n"
    "parte en dos: coope-\nración, y sigue.\n"
    "\\<IND>Segundo párrafo con un enlace (pág. \\<SO>2\\<DC1>) y otro\n"
    "a la tipografía \\<SO>9 Letra\\<DC1>.\n"
    "\\<BOX>a\\<IND>Texto en una caja.\\<BOX>2\n"
    "\\<IF>0.\\<MSG>11. \\<IF>1.\\<MSG>10.\n"
    "\\<MSG>9.\n"
    "\\x9Eb\\xC7Titular en su color\n"
    "\\<LABEL>0,1,3,0,1,262,2,Una etiqueta «aquí»\\xB3.\n"
    "\\<HIDE>Oculto hasta el final de la página\n"
    "\\<PAGE> comentario que no se ve\n"
    "\\<TITLE>Segunda \\<MSG>36.\n"
    "Marco: \\<ESC>\\xDA\\<ESC>\\xC4\\<ESC>\\xBF y ¡vale!\n"
    "\\<IND>Y \\<SO>1 \\<DLE>vuelta\\<DC1> atrás, \\xE04en caja\\xE1 y \\xFE punto.\n"
    "\\xDAE4C1116l texto empieza\n       con una inicial\n       grande, y sigue.\n"
    "\\<IND>Una pala\\<SHY>\nbra partida y un párrafo\nque sigue en tres líneas.\n"
    "\\xFE Un punto que sigue\nen su segunda línea.\n"
    "\\<ETX>1 Una bandera con\n   sangría francesa.\n"
    "\\<IND>Fin de la lista.\n"
    "\\<ESC>0Uno    1\n_\n\\<ESC>0Dos   22\n\\<ESC>0Tres 333\\<ESC>n\n\n"
    "\\<ESC>0if a then\n\\<ESC>0  b := 1;\\<ESC>n\n\n"
    "\\<ESC>0Sin  cabecera\n\\<ESC>0dos  filas\\<ESC>n\n"
    "\\<PAGE>\n"
    "\\<TABLE> cadenas\nde la sección\n\\<END>";

TEST_F(CpzHtml, HandMadePagesKeepTheirStructure)
{
    const fs::path src = Dir / "src";
    fs::create_directories(src);
    WriteHostFile(src / "manifest.txt", HandManifest);
    WriteHostFile(src / "m.txt", HandMessages());
    WriteHostFile(src / "s1.txt", HandSection1);
    WriteHostFile(src / "s2.txt", HandSection2);
    ASSERT_EQ(Cpz("build " + src.string() + " " + (Dir / "issue").string()), 0);
    ASSERT_EQ(Cpz("html " + (Dir / "issue").string() + " " + (Dir / "site").string()), 0);
    struct Case {
        const char* File;
        const char* Fragment;
        bool Present;
    };
    const Case cases[] = {
        // the page's own title (its first heading) is its h1, an anchor; the header names the
        // section; a later heading is an h2, no level skipped
        {"p1.html", "<h1 id=\"p1-1\">¿Qué es la cooperación?</h1>", true},
        {"p1.html", "<header><span>Pág. 1</span><span class=\"section\">Primera</span>", true},
        {"p1.html", "<title>¿Qué es la cooperación? · Pág. 1</title>", true},
        {"p1.html", "<h3", false},
        {"p1.html", "<nav aria-label=\"Páginas\">", true},
        {"p1.html", "<nav aria-label=\"Páginas, al pie\">", true},
        {"p1.html", "<meta name=\"description\" content=\"¿Qué es la cooperación? (Primera, Pág. 1), REVISTA 20 número 20\">", true},
        {"p1.html", "<p>Una línea con <em>énfasis</em> y <u>subrayado</u> que se parte en dos: cooperación, y sigue.</p>", true},
        {"p1.html", "<p>Segundo párrafo con un enlace (pág. <a href=\"p2.html\">2</a>) y otro a la tipografía "
                    "<span class=\"choice\">9 Letra</span>.</p>", true},
        {"p1.html", "<aside aria-label=\"Pág. 1, recuadro 1\">\n<p>Texto en una caja.</p>\n</aside>", true},
        {"p1.html", "Color", true},
        {"p1.html", "Monocromo", false},
        {"p1.html", "¡Texto incluido!", true},
        {"p1.html", "Oculto", false},
        {"p1.html", "<h2 id=\"p1-2\" class=\"boxed\">Titular en su color</h2>", true},
        {"p1.html", "\u255F", false},
        {"p1.html", "comentario", false},
        // a label without a picture or a drawing is a line of text
        {"p1.html", "<p class=\"label\">Una etiqueta «aquí»</p>", true},
        {"p1.html", "<a rel=\"prev\" href=\"p0.html\">", true},
        {"p1.html", "<a rel=\"next\" href=\"p2.html\">", true},
        {"p1.html", "<a href=\"index.html\">", true},
        {"p1.html", "<body class=\"tint1\">", true},
        {"p2.html", "<h1 id=\"p2-1\">Segunda de la sección</h1>", true},
        {"p2.html", "Marco: ┌─┐ y ¡vale!", true},
        {"p2.html", "<p>El texto empieza con una inicial grande, y sigue.</p>", true},
        // a paragraph over screen lines is one, its divided word whole; items keep their lines
        {"p2.html", "<p>Una palabra partida y un párrafo que sigue en tres líneas.</p>", true},
        {"p2.html", "<ul class=\"items\">\n<li>Un punto que sigue en su segunda línea.</li>\n"
                    "<li>Una bandera con sangría francesa.</li>\n</ul>\n<p>Fin de la lista.</p>", true},
        // a table (its header marked by the rule under it), a listing, a table without header
        {"p2.html", "<table>\n<thead><tr><th scope=\"col\">Uno</th><th scope=\"col\">1</th></tr></thead>\n"
                    "<tbody><tr><td>Dos</td><td>22</td></tr>\n<tr><td>Tres</td><td>333</td></tr>\n</tbody>\n</table>", true},
        {"p2.html", "<pre><code>if a then\n  b := 1;\n</code></pre>", true},
        {"p2.html", "<table>\n<tbody><tr><td>Sin</td><td>cabecera</td></tr>\n<tr><td>dos</td><td>filas</td></tr>\n</tbody>", true},
        {"p2.html", "<hr>", false},
        {"p2.html", "<p>Y <a href=\"p1.html\">1 <em>vuelta</em></a> atrás, <span class=\"boxed\">en caja</span> y ■ punto.</p>", true},
        {"p2.html", "rel=\"next\"", false},
        {"p0.html", "<ul class=\"links\">\n<li><a href=\"p1.html\">1 Primera página</a></li>\n"
                    "<li><a href=\"p2.html\">2 Segunda página</a></li>\n<li><a href=\"p2.html\">2</a> Segunda, por su número</li>\n</ul>", true},
        {"p-2.html", "rel=\"prev\"", false},
        // the index: the articles by their own titles, in order, with their sections and pages
        {"index.html", "<ol class=\"articles\">\n<li><a href=\"p-2.html\">Ayuda</a></li>\n<li><a href=\"p-1.html\">Bienvenidos</a></li>\n"
                       "<li><a href=\"p0.html\">Indice</a></li>\n<li><a href=\"p1.html\">¿Qué es la cooperación?</a> "
                       "<span class=\"pages\">Primera, Pág. 1</span></li>\n<li><a href=\"p2.html\">Segunda de la sección</a> "
                       "<span class=\"pages\">Segunda, Pág. 2</span></li>\n</ol>", true},
        {"index.html", "<h2>Información</h2>", true},
        {"index.html", "<li><a href=\"p1.html\">1 Redacción</a></li>", true},
    };
    for (const Case& c : cases) {
        const std::string html = ReadHostFile(Dir / "site" / c.File);
        EXPECT_EQ(html.find(c.Fragment) != std::string::npos, c.Present) << c.File << ": " << c.Fragment << "\n" << html;
    }
    WriteExpectations(Dir / "issue", Dir / "expect");
    EXPECT_EQ(CheckSite(Dir / "site", Dir / "expect"), 0);
}

// Without the source tree a picture without a caption says nothing, and cpz names it.
TEST_F(CpzHtml, PicturesWithoutTextAreNamedInWarnings)
{
    ASSERT_EQ(CpzHtmlRun((fs::path(BUILD_DIR) / "issue").string() + " " + (Dir / "site").string(), Dir / "err"), 0);
    const std::string err = ReadHostFile(Dir / "err");
    for (const char* named : {"picture 10 (pic10.png) has no alternative text", "picture 24 (pic24.png) has no alternative text"})
        EXPECT_NE(err.find(named), std::string::npos) << named << "\n" << err;
    EXPECT_NE(ReadHostFile(Dir / "site" / "p24.html").find("<img class=\"decoration\" src=\"pic24.png\" alt=\"\""), std::string::npos);
    // a picture with a caption takes it
    EXPECT_NE(ReadHostFile(Dir / "site" / "p5.html").find("alt=\"Un tracker: cuatro pistas de notas\""), std::string::npos);
    // a manifest that cannot be read stops the export, naming it
    EXPECT_EQ(CpzHtmlRun("--source " + (Dir / "none").string() + " " + (fs::path(BUILD_DIR) / "issue").string() + " " +
                             (Dir / "site2").string(), Dir / "err"), 1);
    EXPECT_NE(ReadHostFile(Dir / "err").find("manifest.txt"), std::string::npos);
}

// The title music, rendered by modrender, plays on the first page and the index; an issue
// directory without its module has none.
TEST_F(CpzHtml, TheMusicIsOnTheFirstPageAndTheIndex)
{
    ASSERT_EQ(CpzHtmlRun((fs::path(BUILD_DIR) / "issue").string() + " " + (Dir / "site").string(), Dir / "err"), 0);
    const std::string wav = ReadHostFile(Dir / "site" / "titulo.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    for (const char* file : {"index.html", "p-1.html", "p1.html"})
        EXPECT_EQ(ReadHostFile(Dir / "site" / file).find("<audio controls preload=\"none\" src=\"titulo.wav\">") != std::string::npos,
                  std::string(file) != "p1.html") << file;
    fs::create_directories(Dir / "bare");
    fs::copy_file(fs::path(BUILD_DIR) / "issue" / "20.cpz", Dir / "bare" / "20.cpz");
    ASSERT_EQ(CpzHtmlRun((Dir / "bare").string() + " " + (Dir / "site2").string(), Dir / "err"), 0);
    EXPECT_FALSE(fs::exists(Dir / "site2" / "titulo.wav"));
    EXPECT_EQ(ReadHostFile(Dir / "site2" / "index.html").find("<audio"), std::string::npos);
}

// The second sample issue: its tables keep their rows, its listing its lines, and every
// picture has its own text.
TEST_F(CpzHtml, SecondSampleIssueKeepsItsTablesAndListing)
{
    ASSERT_EQ(CpzHtmlRun("--source " + std::string(SOURCE_DIR) + "/issue21 " + (fs::path(BUILD_DIR) / "issue21").string() + " " +
                             (Dir / "site").string(), Dir / "err"), 0);
    EXPECT_EQ(ReadHostFile(Dir / "err").find("warning"), std::string::npos) << ReadHostFile(Dir / "err");
    const std::string history = ReadHostFile(Dir / "site" / "p3.html");
    EXPECT_NE(history.find("<thead><tr><th scope=\"col\">Tarjeta</th><th scope=\"col\">Año</th>"), std::string::npos) << history;
    EXPECT_NE(history.find("<tr><td>EGA</td><td>1984</td><td>640x350</td><td>16</td></tr>"), std::string::npos) << history;
    const std::string listing = ReadHostFile(Dir / "site" / "p7.html");
    EXPECT_NE(listing.find("<pre><code>program Fractal;\nuses Graph;\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("    repeat\n      T := U * U - V * V + A;\n"), std::string::npos) << listing;
}

// The test issue: every picture and drawing it shows has a text that is no placeholder.
TEST_F(CpzHtml, TestIssueHasNoPlaceholderTexts)
{
    ASSERT_EQ(CpzHtmlRun("--source " + std::string(SOURCE_DIR) + "/tests/issue " + (fs::path(BUILD_DIR) / "testissue").string() +
                             " " + (Dir / "site").string(), Dir / "err"), 0);
    for (const auto& entry : fs::directory_iterator(Dir / "site")) {
        if (entry.path().extension() != ".html") continue;
        const std::string html = ReadHostFile(entry.path());
        for (const char* placeholder : {"alt=\"Figura de la p", "alt=\"Imagen "})
            EXPECT_EQ(html.find(placeholder), std::string::npos) << entry.path() << "\n" << html;
    }
}

TEST_F(CpzHtml, RefusesAMissingIssue)
{
    // Exactly 1 is wanted: a crash or a program that cannot be started gives another status and
    // fails here.
    EXPECT_EQ(Cpz("html " + (Dir / "none").string() + " " + (Dir / "site").string() + " 2>/dev/null"), 1);
}

}  // namespace
