/*
 * Decodes the archive's directory block from its end: the last word gives the layout area's
 * length, the fixed words before that area give the table sizes, and these give the place of the
 * first table. ParseDirectory makes its checks before it fills the record. LayoutForPage and the
 * offset functions then work on the filled record.
 */
#include "store/directory.h"

#include "store/currentissue.h"

namespace {

// W(p): the word at 1-based position p of the block.
uint16_t Word(const uint8_t* block, int p)
{
    // Low byte first, with p counted from 1: a block starting 34 12 gives Word(block, 1) ==
    // 0x1234.
    return uint16_t(block[p - 1] | (block[p] << 8));
}

bool Refuse(std::string* problem, const std::string& text)
{
    if (problem) *problem = text;
    return false;
}

void SetLayoutField(PageLayoutRecord& r, int field, uint16_t w)
{
    switch (field) {
    case 1: r.FirstPage = w; break;
    case 2: r.Columns = int16_t(w); break;
    case 3: r.TitleMessage = int16_t(w); break;
    case 4: r.Tint = int16_t(w); break;
    case 5: r.Background = int16_t(w); break;
    case 6: r.Font = int16_t(w); break;
    default: r.ColumnChars = w; break;
    }
}

} // namespace

bool ParseDirectory(const uint8_t* block, int count, IssueDirectoryRecord& dir,
                    std::string* problem, DirectoryRawWords* raw)
{
    // Cleared first and filled only after the last refusal, so a refused block leaves an empty
    // record and raw untouched.
    dir = IssueDirectoryRecord();
    const int N = count;
    if (N < 18) return Refuse(problem, "directory block of " + std::to_string(N) + " bytes is too short");
    const int L = Word(block, N - 1);
    if (L < 2 || (L - 2) % 14 != 0)
        return Refuse(problem, "layout area length " + std::to_string(L) + " is not 14 R + 2");
    const int R = (L - 2) / 14;
    if (R < MinLayoutRecords)
        return Refuse(problem, "layout area holds " + std::to_string(R) + " records, fewer than 4");
    const int S = N - L + 1;
    if (S - 16 < 1) return Refuse(problem, "layout area does not fit the directory block");

    // Read as signed, so a stored FFFF becomes -1 and is refused below.
    const int16_t K = int16_t(Word(block, S - 2));
    const int16_t n = int16_t(Word(block, S - 10));
    const int16_t m = int16_t(Word(block, S - 14));
    if (n < 0 || n > MaxSections)
        return Refuse(problem, "section count " + std::to_string(n) + " is outside 0 .. 48");
    if (m < 0 || m > MaxJumps)
        return Refuse(problem, "jump count " + std::to_string(m) + " is outside 0 .. 20");
    if (K < 0 || K > MaxPictureSlots)
        return Refuse(problem, "picture slot count " + std::to_string(K) + " is outside 0 .. 50");
    // The tables take 8 n + 2 m + 2 K + 6 bytes and end just before the fixed words at S - 16.
    // With S = 1859, n = 3, m = 2, K = 5, p is 1799 and the 44 table bytes end at 1842.
    int p = S - 22 - 8 * n - 2 * m - 2 * K;
    if (p < 1) return Refuse(problem, "directory tables do not fit the directory block");

    dir.PictureSlots = K;
    dir.IssueCode = std::string(1, char(block[S - 8 - 1])) + char(block[S - 6 - 1]);
    dir.SectionCount = n;
    dir.JumpCount = m;
    dir.ArchiveMode = int16_t(Word(block, S - 16));
    if (raw) {
        *raw = DirectoryRawWords();
        raw->TablesOffset = p - 1;
        raw->FlagWord = Word(block, S - 4);
        raw->ReservedWord = Word(block, S - 12);
        raw->CodeWords[0] = Word(block, S - 8);
        raw->CodeWords[1] = Word(block, S - 6);
    }

    for (int i = 0; i <= n; ++i) {
        const uint16_t w = Word(block, p + 2 * i);
        // Outside archive mode 1 the key is 0, so adding it, as LoadMessageCatalogue does, changes
        // no byte.
        dir.SectionKey[i] = dir.ArchiveMode == 1 ? uint8_t(w) : 0;
        if (raw) raw->KeyWords[i] = w;
    }
    p += 2 * (n + 1);
    for (int i = 0; i < n; ++i) {
        dir.SectionStart[i + 1] = int16_t(Word(block, p + 2 * i));
        if (raw) raw->SectionStartWords[i] = Word(block, p + 2 * i);
    }
    p += 2 * n;
    for (int i = 0; i < m; ++i) dir.JumpList[i + 1] = int16_t(Word(block, p + 2 * i));
    p += 2 * m;
    for (int i = 0; i <= n + 1; ++i) dir.ChunkTable[i + 1] = Word(block, p + 2 * i);
    p += 2 * (n + 2);
    for (int i = 0; i < K; ++i) dir.PictureTable[i + 1] = Word(block, p + 2 * i);
    p += 2 * K;
    for (int i = 0; i < n; ++i) {
        dir.SectionPacked[i + 1] = Word(block, p + 2 * i) == 1;
        if (raw) raw->PackedWords[i] = Word(block, p + 2 * i);
    }

    // Layout area: seven words a record; records past the last slot overwrite it.
    int field = 1, slot = 0, words = 0;
    // The 7 R + 1 words include the end word, which lands in FirstPage of the slot after the last
    // record: for R = 10, slot ends at 10 and that FirstPage holds 142, the area's length.
    for (int q = S; q <= N; q += 2) {
        const uint16_t w = Word(block, q);
        if (raw && words < 1000) raw->LayoutWords[words] = w;
        ++words;
        SetLayoutField(dir.PageLayout[slot], field, w);
        if (++field > 7) {
            field = 1;
            if (slot < LayoutSlots - 1) ++slot;
        }
    }
    if (raw) raw->LayoutWordCount = words;
    dir.LayoutCount = int16_t(slot);
    // R is at least 4, so slot - 1 is at least 3.
    dir.LastPage = dir.PageLayout[slot - 1].FirstPage;

    // Section 1 starts at page -2 whatever the block stores. Entries still 0 move past the end:
    // with n = 3, no stored zeros and LastPage 120, entries 4 to 51 become 121.
    dir.SectionStart[1] = -2;
    for (int i = 2; i <= 51; ++i)
        if (dir.SectionStart[i] == 0) dir.SectionStart[i] = int16_t(dir.LastPage + 1);
    return true;
}

int LayoutForPage(const IssueDirectoryRecord& d, int16_t page)
{
    if (page == -2) return 0;
    if (page == -1) return 1;
    if (page == 0) return 2;
    // The highest-numbered matching record wins: with records 3, 4, 5 starting at 1, 10, 25, page
    // 12 gets 4. A page before all of them gets record 3.
    int found = d.LayoutCount > 3 ? 3 : 0;
    for (int r = 3; r < d.LayoutCount; ++r)
        if (d.PageLayout[r].FirstPage <= uint16_t(page)) found = r;
    return found;
}

uint32_t ChunkOffset(const IssueDirectoryRecord& dir, int chunk)
{
    uint32_t sum = 0;
    // Entries 100, 200, 300 put chunk 2 at 300. Index 50 is the table's last.
    for (int i = 1; i <= chunk && i <= 50; ++i) sum += dir.ChunkTable[i];
    return sum;
}

uint32_t PictureAreaBase(const IssueDirectoryRecord& dir)
{
    return ChunkOffset(dir, dir.SectionCount + 2);
}

uint32_t ArchivePictureBase(const IssueDirectoryRecord& dir)
{
    return dir.ArchiveMode == 1 ? PictureAreaBase(dir) : 0;
}

int LayoutForPage(int16_t page)
{
    return LayoutForPage(CurrentIssue().Directory, page);
}

void ResetDirectory()
{
    CurrentIssue().Directory = IssueDirectoryRecord();
}
