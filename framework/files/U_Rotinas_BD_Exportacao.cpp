/*
 * Turns a grid view into an .xlsx workbook through libxlsxwriter. ExportaGridExcel gets the target
 * from EscolheArquivoExportacao, checks the extension and passes the view to ExportaViewXLSX,
 * which fills a Planilha from the top row down with one running row counter. Planilha owns the
 * workbook and, through it, the sheet and the formats. Cells only collect in the library until
 * Fecha closes the workbook and writes the file, so Fecha has to come last, and a path that cannot
 * be written shows up there. Failures reach the caller as korvel::Exception.
 */
#include "framework/files/U_Rotinas_BD_Exportacao.h"

#include "platform/core/exceptions.h"
#include "platform/data/db.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <xlsxwriter.h>

namespace U_Rotinas_BD {

using korvel::Variant;
using namespace korvel::ui;

namespace {

// The spreadsheet number format for a field's float display format ("#,##0.00", ",0.00", "0").
// Formats with text of their own are not translated: the cell then keeps Excel's general format.
QString FormatoNumero(const QString& formato)
{
    // Only the first section, the one for positive values, counts: "0.00;(0.00)" is read as
    // "0.00".
    const QString numero = formato.section(QLatin1Char(';'), 0, 0);
    if (numero.isEmpty())
        return {};
    for (QChar c : numero)
        if (!QStringLiteral("#0,.").contains(c))
            return {};
    const int ponto = numero.indexOf(QLatin1Char('.'));
    const QString inteiro = ponto < 0 ? numero : numero.left(ponto);
    const QString decimais = ponto < 0 ? QString() : numero.mid(ponto + 1);
    // The integer part is reduced to one of two forms and the decimals are kept as they are:
    // ",0.00" gives "#,##0.00", "#.##" gives "0.##" and "0." gives "0".
    QString resultado = inteiro.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (!decimais.isEmpty())
        resultado += QLatin1Char('.') + decimais;
    return resultado;
}

// One workbook being written; formats are created once per number format.
class Planilha {
public:
    explicit Planilha(const QString& arquivo)
    {
        nome_ = QFile::encodeName(arquivo);
        workbook_ = workbook_new(nome_.constData());
        if (!workbook_)
            throw korvel::Exception(QStringLiteral("Não foi possível criar o arquivo %1.").arg(arquivo));
        sheet_ = workbook_add_worksheet(workbook_, nullptr);
        titulo_ = workbook_add_format(workbook_);
        format_set_bold(titulo_);
        format_set_align(titulo_, LXW_ALIGN_CENTER);
    }
    ~Planilha()
    {
        // Reached with an open workbook only when an exception skipped Fecha. The close frees the
        // library's memory, and its error code is dropped because a destructor must not throw.
        if (workbook_)
            workbook_close(workbook_);
    }
    lxw_worksheet* Sheet() const { return sheet_; }
    lxw_format* Titulo() const { return titulo_; }
    lxw_format* Formato(const QString& numFormat)
    {
        // A null format makes the library use the cell's default one.
        if (numFormat.isEmpty())
            return nullptr;
        auto it = formatos_.find(numFormat);
        if (it != formatos_.end())
            return it.value();
        lxw_format* f = workbook_add_format(workbook_);
        // The library copies the text into the format, so the temporary UTF-8 buffer may go away
        // after the call.
        format_set_num_format(f, numFormat.toUtf8().constData());
        formatos_.insert(numFormat, f);
        return f;
    }
    void Fecha(const QString& arquivo)
    {
        const lxw_error erro = workbook_close(workbook_);
        // workbook_close frees the workbook even when it reports an error. Clearing the pointer
        // before the throw keeps the destructor from closing it a second time; sheet and format
        // pointers are dead from here on.
        workbook_ = nullptr;
        if (erro != LXW_NO_ERROR)
            throw korvel::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                        .arg(arquivo, QString::fromUtf8(lxw_strerror(erro))));
    }

private:
    QByteArray nome_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* titulo_ = nullptr;
    QHash<QString, lxw_format*> formatos_;
};

void EscreveTexto(lxw_worksheet* ws, int linha, int coluna, const QString& texto, lxw_format* f = nullptr)
{
    if (texto.isEmpty())
        return;
    worksheet_write_string(ws, lxw_row_t(linha), lxw_col_t(coluna), texto.toUtf8().constData(), f);
}

// A cell as the grid shows it, with the native type where the value has one.
void EscreveCelula(Planilha& p, int linha, int coluna, TcxGridTableView* view, TcxGridColumn* col, int registro)
{
    TcxGridDataController* dc = view->DataController();
    const Variant v = dc->Values(registro, col->Index());
    lxw_worksheet* ws = p.Sheet();
    if (v.IsNull())
        return;
    // Stays null for a view that is not bound to a dataset; the number branch below then relies on
    // the value's type alone.
    korvel::TField* campo = nullptr;
    if (auto* bound = dynamic_cast<TcxGridDBDataController*>(dc))
        campo = bound->ItemField(col->Index());
    // Tested before the numeric branch, so a check box column holding 0 or 1 is written as FALSE
    // or TRUE and not as a number.
    if (col->Kind() == ckCheckBox || v.type() == Variant::Type::Boolean) {
        worksheet_write_boolean(ws, lxw_row_t(linha), lxw_col_t(coluna), v.AsBoolean() ? 1 : 0, nullptr);
        return;
    }
    if (v.type() == Variant::Type::Date) {
        const double d = v.AsDateTime();
        // The value counts days, with the time of day as the fraction: 45000.0 gets the date
        // format alone, 45000.5 also shows 12:00:00.
        const bool soData = d == std::floor(d);
        worksheet_write_number(ws, lxw_row_t(linha), lxw_col_t(coluna), d,
                               p.Formato(soData ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss")));
        return;
    }
    if (v.IsNumeric()) {
        QString formato = campo ? FormatoNumero(campo->DisplayFormat()) : QString();
        // Money without a usable display format still gets two decimals and thousands separators;
        // other numbers fall through with an empty format, the general one.
        if (formato.isEmpty() && (v.type() == Variant::Type::Currency || (campo && campo->DataType() == korvel::ftCurrency)))
            formato = QStringLiteral("#,##0.00");
        worksheet_write_number(ws, lxw_row_t(linha), lxw_col_t(coluna), v.AsFloat(), p.Formato(formato));
        return;
    }
    EscreveTexto(ws, linha, coluna, dc->DisplayText(registro, col->Index()));
}

} // namespace

QString EscolheArquivoExportacao(QString& Arquivo)
{
    FileDialogOptions opcoes;
    opcoes.Title = QStringLiteral("Exportar dados do grid");
    opcoes.Filter = QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
    // A name typed without extension becomes a workbook of the default format.
    opcoes.DefaultExt = QStringLiteral("xlsx");
    QString escolhido;
    // Cleared before the dialog, so both early returns below hand back an empty name, which
    // ExportaGridExcel takes as a cancel.
    Arquivo.clear();
    if (!SaveDialog(opcoes, escolhido))
        return Arquivo;
    if (QFileInfo::exists(escolhido)
        && MessageDlg(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return Arquivo;
    Arquivo = escolhido;
    return Arquivo;
}

void ExportaGridExcel(TcxGrid* Grid)
{
    QString arquivo;
    EscolheArquivoExportacao(arquivo);
    if (arquivo.isEmpty())
        return;
    // suffix() is the part after the last dot, and upper case makes "dados.v2.xlsx" compare as
    // ".XLSX". A name without a suffix gives just "." and ends in the last branch.
    const QString extensao = QLatin1Char('.') + QFileInfo(arquivo).suffix().toUpper();
    if (extensao == QLatin1String(".XLSX")) {
        // A null grid is passed on as a null view, which ExportaViewXLSX rejects with its own
        // message. The success message below is reached only when nothing was raised.
        ExportaViewXLSX(Grid ? Grid->View() : nullptr, arquivo);
    } else if (extensao == QLatin1String(".XLS")) {
        // No writer of the older binary format is available here; refusing is better than a
        // file whose content does not match its extension.
        throw korvel::Exception(QStringLiteral("Exportação no formato XLS não disponível; use XLSX."));
    } else {
        throw korvel::Exception(QStringLiteral("Extensão de arquivo não suportada!"));
    }
    MessageDlg(QStringLiteral("Exportação do grid concluída."), mtInformation, {mbOK});
}

void ExportaViewXLSX(TcxGridTableView* View, const QString& Arquivo)
{
    if (!View)
        throw korvel::Exception(QStringLiteral("Grid sem visão para exportar."));
    const QList<TcxGridColumn*> colunas = View->VisibleColumns();
    // Built after the view check, so a missing view raises before any workbook exists.
    Planilha p(Arquivo);
    lxw_worksheet* ws = p.Sheet();
    int linha = 0;

    // Band captions above their columns, as a banded view shows them.
    if (auto* banded = dynamic_cast<TcxGridBandedTableView*>(View)) {
        // One visible band with a caption is enough to add the row; without any, the titles move
        // up to row 0.
        bool algumaBanda = false;
        for (int i = 0; i < banded->BandCount(); ++i)
            algumaBanda = algumaBanda || (banded->Bands(i)->Visible() && !banded->Bands(i)->Caption().isEmpty());
        if (algumaBanda) {
            int inicio = 0;
            while (inicio < colunas.size()) {
                const int banda = colunas[inicio]->BandIndex();
                int fim = inicio;
                // Extends the run while the next visible column has the same band. Band indexes 0,
                // 0, 1 give a caption merged over columns 0 to 1 and a plain cell in column 2. A
                // band whose columns are not adjacent gets its caption once for each run.
                while (fim + 1 < colunas.size() && colunas[fim + 1]->BandIndex() == banda)
                    ++fim;
                const QString caption = banded->Bands(banda) ? banded->Bands(banda)->Caption() : QString();
                // The library refuses to merge a single cell, so a run of one column is written as
                // ordinary text.
                if (fim > inicio)
                    worksheet_merge_range(ws, 0, lxw_col_t(inicio), 0, lxw_col_t(fim), caption.toUtf8().constData(), p.Titulo());
                else
                    EscreveTexto(ws, 0, inicio, caption, p.Titulo());
                inicio = fim + 1;
            }
            linha = 1;
        }
    }

    for (int c = 0; c < colunas.size(); ++c) {
        EscreveTexto(ws, linha, c, colunas[c]->Caption(), p.Titulo());
        // Grid widths are pixels, hence the pixel variant of the call; very narrow columns are
        // widened to 8.
        worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), uint32_t(std::max(colunas[c]->Width(), 8)), nullptr);
    }
    ++linha;

    // The row counter advances with the records and ends on the first free row, where the footer
    // goes: with a band row and 10 records, titles are in row 1, records in 2 to 11 and the footer
    // in 12, counted from 0.
    const int registros = View->DataController()->RecordCount();
    for (int r = 0; r < registros; ++r, ++linha)
        for (int c = 0; c < colunas.size(); ++c)
            EscreveCelula(p, linha, c, View, colunas[c], r);

    // Summaries are written as the text the view formats, not as numbers or formulas.
    if (View->ShowFooter())
        for (int c = 0; c < colunas.size(); ++c)
            if (colunas[c]->FooterKind() != skNone)
                EscreveTexto(ws, linha, c, View->FooterSummaryText(colunas[c]), p.Titulo());

    p.Fecha(Arquivo);
}

} // namespace U_Rotinas_BD
