/*
 * Collects cells, merges and column widths in memory and writes them as a one-sheet binary XLS
 * file. Texto, Numero and Booleano store a cell together with the index of its format record,
 * which Estilo assigns on first use. Grava checks the sheet limits, has Workbook turn the
 * collected data into a record stream, and has Documento wrap that stream in a compound file.
 * Estilo and Workbook must agree on record order, because cells refer to fonts, formats and styles
 * by position alone.
 */
#include "framework/files/PlanilhaXLS.h"

#include "platform/core/exceptions.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

namespace U_Rotinas_BD {

namespace {

// Builds records: little-endian fields appended to a buffer.
struct Bytes {
    QByteArray b;
    // Keeps only the low 8 bits, which lets u16 pass its whole value twice: 0x0809 is written as
    // 09 08.
    void u8(int v) { b.append(char(v & 0xFF)); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    void f64(double v)
    {
        // Copies the bit pattern of the double, not its numeric value, and then writes the low
        // half first.
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        u32(quint32(bits & 0xFFFFFFFFu));
        u32(quint32(bits >> 32));
    }
    void utf16(const QString& s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    // A string with a 16-bit (or 8-bit) length and the flag byte of uncompressed UTF-16.
    void xlString(const QString& s, bool curto)
    {
        // The length counts UTF-16 units, not bytes. The short form has one length byte, so it
        // holds at most 255 units.
        if (curto)
            u8(int(s.size()));
        else
            u16(int(s.size()));
        u8(1);
        utf16(s);
    }
};

void Registro(QByteArray& stream, int tipo, const QByteArray& dados)
{
    // Each record is its type, the length of its data and the data; the four header bytes are not
    // part of the length.
    Bytes r;
    r.u16(tipo);
    r.u16(int(dados.size()));
    stream += r.b;
    stream += dados;
}

// The format ids the format knows without a FORMAT record.
int FormatoEmbutido(const QString& f)
{
    static const QHash<QString, int> embutidos = {
        {QString(), 0}, {QStringLiteral("0"), 1}, {QStringLiteral("0.00"), 2},
        {QStringLiteral("#,##0"), 3}, {QStringLiteral("#,##0.00"), 4},
    };
    // A result of -1 tells Estilo that the format needs a record of its own.
    return embutidos.value(f, -1);
}

// Builds one 20-byte format record, either a style record or a cell record. Cells point to these
// by their order in the stream.
QByteArray Xf(int fonte, int formato, bool estiloDeCelula)
{
    Bytes x;
    x.u16(fonte);
    x.u16(formato);
    x.u16(estiloDeCelula ? 0x0001 : 0xFFF5);  // locked; a style record's parent is "none"
    x.u8(0x20);                                // bottom-aligned
    x.u8(0);
    x.u8(0);
    x.u8(estiloDeCelula ? 0xF8 : 0xF4);        // attribute groups the record sets
    x.u32(0);
    x.u32(0);
    x.u16(0x20C0);                             // automatic pattern colours
    return x.b;
}

QByteArray Fonte(bool negrito)
{
    Bytes f;
    f.u16(200);  // 10 points
    f.u16(0);
    f.u16(0x7FFF);
    f.u16(negrito ? 700 : 400);
    f.u16(0);
    f.u8(0);
    f.u8(0);
    f.u8(0);
    f.u8(0);
    f.xlString(QStringLiteral("Arial"), true);
    return f.b;
}

// --- compound document ------------------------------------------------------------------

constexpr quint32 kFim = 0xFFFFFFFE, kLivre = 0xFFFFFFFF, kSetorFat = 0xFFFFFFFD, kSetorDifat = 0xFFFFFFFC;
constexpr int kSetor = 512;

// Builds one directory entry of exactly 128 bytes, so that four of them fill a sector.
QByteArray Entrada(const QString& nome, int tipo, quint32 filho, quint32 inicio, quint32 tamanho)
{
    Bytes e;
    e.utf16(nome);
    e.u16(0);
    // Pads the name area to 64 bytes, which leaves room for 31 characters and the terminator.
    e.b.append(QByteArray(64 - e.b.size(), '\0'));
    // The length is in bytes and includes the terminator: "Workbook" gives (8 + 1) * 2 = 18.
    e.u16(nome.isEmpty() ? 0 : int(nome.size() + 1) * 2);
    e.u8(tipo);
    e.u8(1);  // black
    e.u32(kLivre);
    e.u32(kLivre);
    e.u32(filho);
    e.b.append(QByteArray(16 + 4 + 16, '\0'));  // class id, state, times
    e.u32(inicio);
    e.u32(tamanho);
    e.u32(0);
    return e.b;
}

// One stream named "Workbook" in a version-3 compound document. The stream is at least the size
// below which the mini stream would be needed, so that only regular sectors are used.
QByteArray Documento(QByteArray workbook)
{
    if (workbook.size() < 4096)
        workbook.append(QByteArray(4096 - workbook.size(), '\0'));
    // Sectors are whole 512-byte blocks, so the tail is zero-filled; 5000 bytes become 5120, or 10
    // sectors.
    if (workbook.size() % kSetor)
        workbook.append(QByteArray(kSetor - workbook.size() % kSetor, '\0'));
    const quint32 setoresDados = quint32(workbook.size() / kSetor);
    // FAT sectors (128 entries each) and DIFAT sectors (127 FAT ids each beyond the header's 109).
    quint32 fat = 1, difat = 0;
    // The allocation table must also describe its own sectors, so its size depends on itself and
    // is repeated until stable. With 127 data sectors the first pass counts 127 + 1 + 1 = 129
    // entries and asks for 2 table sectors; the second counts 130, still 2, and stops.
    for (;;) {
        const quint32 total = setoresDados + 1 + fat + difat;
        const quint32 fatNecessario = (total + 127) / 128;
        const quint32 difatNecessario = fatNecessario > 109 ? (fatNecessario - 109 + 126) / 127 : 0;
        if (fatNecessario == fat && difatNecessario == difat)
            break;
        fat = fatNecessario;
        difat = difatNecessario;
    }
    // Sector numbers follow the order in which the parts are joined at the end: data, directory,
    // FAT, DIFAT. Changing one order requires changing the other.
    const quint32 setorDiretorio = setoresDados;
    const quint32 primeiroFat = setoresDados + 1;
    const quint32 primeiroDifat = primeiroFat + fat;

    // Entries beyond the last sector in use stay marked as free.
    std::vector<quint32> tabela(size_t(fat) * 128, kLivre);
    // Each data sector points to the next and the last one ends the chain: with 8 sectors, 0
    // points to 1 and 7 holds kFim.
    for (quint32 i = 0; i < setoresDados; ++i)
        tabela[i] = i + 1 < setoresDados ? i + 1 : kFim;
    tabela[setorDiretorio] = kFim;
    for (quint32 i = 0; i < fat; ++i)
        tabela[primeiroFat + i] = kSetorFat;
    for (quint32 i = 0; i < difat; ++i)
        tabela[primeiroDifat + i] = kSetorDifat;

    // The header fills exactly 512 bytes: 76 bytes of fields and 109 table positions of 4 bytes
    // each. It is not counted as a sector, so sector 0 starts right after it.
    Bytes h;
    h.b = QByteArray::fromHex("D0CF11E0A1B11AE1");
    h.b.append(QByteArray(16, '\0'));
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(9);
    h.u16(6);
    h.b.append(QByteArray(6, '\0'));
    h.u32(0);
    h.u32(fat);
    h.u32(setorDiretorio);
    h.u32(0);
    h.u32(4096);
    h.u32(kFim);
    h.u32(0);
    h.u32(difat ? primeiroDifat : kFim);
    h.u32(difat);
    for (quint32 i = 0; i < 109; ++i)
        h.u32(i < fat ? primeiroFat + i : kLivre);

    Bytes diretorio;
    // The root's child is entry 1, the Workbook stream, which starts at sector 0. Two blank
    // entries complete the directory sector.
    diretorio.b += Entrada(QStringLiteral("Root Entry"), 5, 1, kFim, 0);
    diretorio.b += Entrada(QStringLiteral("Workbook"), 2, kLivre, 0, quint32(workbook.size()));
    diretorio.b += Entrada(QString(), 0, kLivre, 0, 0);
    diretorio.b += Entrada(QString(), 0, kLivre, 0, 0);

    Bytes fatBytes;
    for (quint32 v : tabela)
        fatBytes.u32(v);

    Bytes difatBytes;
    for (quint32 d = 0; d < difat; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            // Continues where the header's 109 positions stop: the first DIFAT sector covers table
            // sectors 109 to 235. The 128th value of each sector links to the next one.
            const quint32 n = 109 + d * 127 + i;
            difatBytes.u32(n < fat ? primeiroFat + n : kLivre);
        }
        difatBytes.u32(d + 1 < difat ? primeiroDifat + d + 1 : kFim);
    }

    return h.b + workbook + diretorio.b + fatBytes.b + difatBytes.b;
}

} // namespace

// Returns the format record index for a number format and weight, adding a style only the first
// time a combination is requested.
int PlanilhaXLS::Estilo(const QString& formato, bool negrito)
{
    const QString chave = formato + (negrito ? QStringLiteral("|negrito") : QString());
    auto it = indiceEstilo_.find(chave);
    if (it != indiceEstilo_.end())
        return it.value();
    int id = FormatoEmbutido(formato);
    if (id < 0) {
        // Bold and plain styles with the same format share one entry in formatos_, so its record
        // is written once.
        int i = int(formatos_.indexOf(formato));
        if (i < 0) {
            formatos_ << formato;
            i = int(formatos_.size()) - 1;
        }
        // Custom formats are numbered from 164 in list order; Workbook writes the same numbers.
        id = 164 + i;
    }
    estilos_.append({id, negrito});
    // 15 style records and the default cell record come first.
    const int xf = 16 + int(estilos_.size()) - 1;
    // The first style added gets index 16. Entries of estilos_ must never be reordered or removed,
    // since stored cells already hold these indexes.
    indiceEstilo_.insert(chave, xf);
    return xf;
}

void PlanilhaXLS::Texto(int linha, int coluna, const QString& texto, bool negrito)
{
    // Text is cut to 255 characters. Plain text uses the default cell record 15, so only bold text
    // registers a style. Writing to the same position again replaces the earlier cell.
    Celula c{Celula::Texto, texto.left(255), 0, negrito ? Estilo(QString(), true) : 15};
    celulas_[{linha, coluna}] = c;
}

void PlanilhaXLS::Numero(int linha, int coluna, double valor, const QString& formato)
{
    celulas_[{linha, coluna}] = Celula{Celula::Numero, QString(), valor, formato.isEmpty() ? 15 : Estilo(formato, false)};
}

void PlanilhaXLS::Booleano(int linha, int coluna, bool valor)
{
    // The value travels in the numeric field as 1 or 0, and Workbook turns it back into a boolean
    // record.
    celulas_[{linha, coluna}] = Celula{Celula::Booleano, QString(), valor ? 1.0 : 0.0, 15};
}

void PlanilhaXLS::Mescla(int linha, int colunaInicial, int colunaFinal) { mesclas_.append({linha, colunaInicial, colunaFinal}); }

void PlanilhaXLS::Largura(int coluna, int pixels) { larguras_[coluna] = pixels; }

// Produces the global records followed by the sheet records. It changes nothing in the object, so
// every style must already have been registered by the cell methods.
QByteArray PlanilhaXLS::Workbook() const
{
    QByteArray globais;
    Bytes bof;
    bof.u16(0x0600);
    bof.u16(0x0005);
    bof.u16(0x0DBB);
    bof.u16(0x07CC);
    bof.u32(0);
    bof.u32(0x06);
    Registro(globais, 0x0809, bof.b);
    Bytes codepage;
    codepage.u16(1200);
    Registro(globais, 0x0042, codepage.b);
    Bytes janela;
    for (int v : {0, 0, 0x3000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        janela.u16(v);
    Registro(globais, 0x003D, janela.b);
    // Font 4 does not exist in the format: four plain fonts, then the bold one as font 5.
    for (int i = 0; i < 4; ++i)
        Registro(globais, 0x0031, Fonte(false));
    Registro(globais, 0x0031, Fonte(true));
    // Written in list order, so entry i gets the number 164 + i that Estilo handed out.
    for (int i = 0; i < formatos_.size(); ++i) {
        Bytes f;
        f.u16(164 + i);
        f.xlString(formatos_[i], false);
        Registro(globais, 0x041E, f.b);
    }
    for (int i = 0; i < 15; ++i)
        Registro(globais, 0x00E0, Xf(0, 0, false));
    Registro(globais, 0x00E0, Xf(0, 0, true));
    // These follow the 15 style records and the default cell record, so the first lands at index
    // 16 as Estilo assumed. Bold selects font 5.
    for (const auto& [formato, negrito] : estilos_)
        Registro(globais, 0x00E0, Xf(negrito ? 5 : 0, formato, true));
    Bytes estilo;
    estilo.u16(0x8000);
    estilo.u8(0);
    estilo.u8(0xFF);
    Registro(globais, 0x0293, estilo.b);
    // The sheet's position is known only once the globals are complete: BOUNDSHEET has a fixed
    // size, so it is computed from the record's length.
    const QString nomeFolha = QStringLiteral("Sheet1");
    // Record header 4, sheet position 4, two flag bytes, name length and string flag 2, then two
    // bytes per character: 24 for "Sheet1".
    const int tamanhoBoundsheet = 4 + 4 + 2 + 2 + int(nomeFolha.size()) * 2;
    const int tamanhoEof = 4;
    Bytes folhaRef;
    // Must be taken before this record is appended. The sheet begins after this record and the
    // closing one, so 28 bytes are added to the current size; any record inserted between them
    // would make the position wrong.
    folhaRef.u32(quint32(globais.size() + tamanhoBoundsheet + tamanhoEof));
    folhaRef.u8(0);
    folhaRef.u8(0);
    folhaRef.xlString(nomeFolha, true);
    Registro(globais, 0x0085, folhaRef.b);
    Registro(globais, 0x000A, {});

    QByteArray folha;
    Bytes bofFolha;
    bofFolha.u16(0x0600);
    bofFolha.u16(0x0010);
    bofFolha.u16(0x0DBB);
    bofFolha.u16(0x07CC);
    bofFolha.u32(0);
    bofFolha.u32(0x06);
    Registro(folha, 0x0809, bofFolha.b);
    for (const auto& [coluna, pixels] : larguras_) {
        Bytes ci;
        ci.u16(coluna);
        ci.u16(coluna);
        // Converts at 7 pixels per character, in units of 1/256 character: 70 pixels give 2560, or
        // 10 characters. The result is kept between 1 and 255 characters.
        ci.u16(std::clamp(pixels * 256 / 7, 256, 255 * 256));
        ci.u16(15);
        ci.u16(0);
        ci.u16(0);
        Registro(folha, 0x007D, ci.b);
    }
    // The extent is one past the last row and column in use, and 0 by 0 for a sheet without cells.
    int linhas = 0, colunas = 0;
    for (const auto& [pos, c] : celulas_) {
        linhas = std::max(linhas, pos.first + 1);
        colunas = std::max(colunas, pos.second + 1);
    }
    Bytes dim;
    dim.u32(0);
    dim.u32(quint32(linhas));
    dim.u16(0);
    dim.u16(colunas);
    dim.u16(0);
    Registro(folha, 0x0200, dim.b);
    Bytes janela2;
    janela2.u16(0x06B6);
    janela2.u16(0);
    janela2.u16(0);
    janela2.u16(64);
    janela2.u16(0);
    janela2.u16(0);
    janela2.u16(0);
    janela2.u32(0);
    Registro(folha, 0x023E, janela2.b);
    for (const auto& [pos, c] : celulas_) {
        Bytes r;
        r.u16(pos.first);
        r.u16(pos.second);
        r.u16(c.xf);
        switch (c.tipo) {
        case Celula::Texto:
            r.xlString(c.texto, false);
            Registro(folha, 0x0204, r.b);
            break;
        case Celula::Numero:
            r.f64(c.numero);
            Registro(folha, 0x0203, r.b);
            break;
        case Celula::Booleano:
            r.u8(c.numero != 0 ? 1 : 0);
            r.u8(0);
            Registro(folha, 0x0205, r.b);
            break;
        }
    }
    if (!mesclas_.isEmpty()) {
        Bytes m;
        m.u16(int(mesclas_.size()));
        for (const auto& [linha, inicio, fim] : mesclas_) {
            // Each merge covers a single row, so the first and last row are the same.
            m.u16(linha);
            m.u16(linha);
            m.u16(inicio);
            m.u16(fim);
        }
        Registro(folha, 0x00E5, m.b);
    }
    Registro(folha, 0x000A, {});
    return globais + folha;
}

void PlanilhaXLS::Grava(const QString& arquivo) const
{
    int colunas = 0;
    // Columns need a full scan because cells are ordered by row first; the highest row is simply
    // that of the last cell.
    for (const auto& [pos, c] : celulas_)
        colunas = std::max(colunas, pos.second + 1);
    // Checked before the file is opened, so a sheet that is too large does not truncate an
    // existing file. Indexes start at 0, so 65535 is the last valid row.
    if ((!celulas_.empty() && celulas_.rbegin()->first.first > 65535) || colunas > 256)
        throw korvel::Exception(QStringLiteral("O formato XLS comporta no máximo 65536 linhas e 256 colunas; use XLSX."));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw korvel::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    const QByteArray documento = Documento(Workbook());
    // A short write counts as a failure too, not only an error result.
    if (f.write(documento) != documento.size())
        throw korvel::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

} // namespace U_Rotinas_BD
