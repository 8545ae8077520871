#include "framework/files/U_Rotinas_BD_Exportacao.h"

#include "framework/files/PlanilhaXLS.h"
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
    const QString numero = formato.section(QLatin1Char(';'), 0, 0);
    if (numero.isEmpty())
        return {};
    for (QChar c : numero)
        if (!QStringLiteral("#0,.").contains(c))
            return {};
    const int ponto = numero.indexOf(QLatin1Char('.'));
    const QString inteiro = ponto < 0 ? numero : numero.left(ponto);
    const QString decimais = ponto < 0 ? QString() : numero.mid(ponto + 1);
    QString resultado = inteiro.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (!decimais.isEmpty())
        resultado += QLatin1Char('.') + decimais;
    return resultado;
}

// Where the export's cells go: one of the two spreadsheet formats.
class Destino {
public:
    virtual ~Destino() = default;
    virtual void Texto(int linha, int coluna, const QString& texto, bool titulo) = 0;
    virtual void Numero(int linha, int coluna, double valor, const QString& formato) = 0;
    virtual void Booleano(int linha, int coluna, bool valor) = 0;
    virtual void TituloMesclado(int linha, int inicio, int fim, const QString& texto) = 0;
    virtual void Largura(int coluna, int pixels) = 0;
    virtual void Fecha() = 0;
};

// The newer format; formats are created once per number format.
class DestinoXLSX : public Destino {
public:
    explicit DestinoXLSX(const QString& arquivo) : arquivo_(arquivo)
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
    ~DestinoXLSX() override
    {
        if (workbook_)
            workbook_close(workbook_);
    }
    void Texto(int linha, int coluna, const QString& texto, bool titulo) override
    {
        // A cell holds at most 32767 characters; a longer text is cut rather than dropped.
        worksheet_write_string(sheet_, lxw_row_t(linha), lxw_col_t(coluna), texto.left(32767).toUtf8().constData(),
                               titulo ? titulo_ : nullptr);
    }
    void Numero(int linha, int coluna, double valor, const QString& formato) override
    {
        worksheet_write_number(sheet_, lxw_row_t(linha), lxw_col_t(coluna), valor, Formato(formato));
    }
    void Booleano(int linha, int coluna, bool valor) override
    {
        worksheet_write_boolean(sheet_, lxw_row_t(linha), lxw_col_t(coluna), valor ? 1 : 0, nullptr);
    }
    void TituloMesclado(int linha, int inicio, int fim, const QString& texto) override
    {
        worksheet_merge_range(sheet_, lxw_row_t(linha), lxw_col_t(inicio), lxw_row_t(linha), lxw_col_t(fim),
                              texto.toUtf8().constData(), titulo_);
    }
    void Largura(int coluna, int pixels) override
    {
        worksheet_set_column_pixels(sheet_, lxw_col_t(coluna), lxw_col_t(coluna), uint32_t(pixels), nullptr);
    }
    void Fecha() override
    {
        const lxw_error erro = workbook_close(workbook_);
        workbook_ = nullptr;
        if (erro != LXW_NO_ERROR)
            throw korvel::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                        .arg(arquivo_, QString::fromUtf8(lxw_strerror(erro))));
    }

private:
    lxw_format* Formato(const QString& numFormat)
    {
        if (numFormat.isEmpty())
            return nullptr;
        auto it = formatos_.find(numFormat);
        if (it != formatos_.end())
            return it.value();
        lxw_format* f = workbook_add_format(workbook_);
        format_set_num_format(f, numFormat.toUtf8().constData());
        formatos_.insert(numFormat, f);
        return f;
    }
    QString arquivo_;
    QByteArray nome_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* titulo_ = nullptr;
    QHash<QString, lxw_format*> formatos_;
};

// The older binary format.
class DestinoXLS : public Destino {
public:
    explicit DestinoXLS(const QString& arquivo) : arquivo_(arquivo) {}
    void Texto(int linha, int coluna, const QString& texto, bool titulo) override { p_.Texto(linha, coluna, texto, titulo); }
    void Numero(int linha, int coluna, double valor, const QString& formato) override { p_.Numero(linha, coluna, valor, formato); }
    void Booleano(int linha, int coluna, bool valor) override { p_.Booleano(linha, coluna, valor); }
    void TituloMesclado(int linha, int inicio, int fim, const QString& texto) override
    {
        p_.Texto(linha, inicio, texto, true);
        p_.Mescla(linha, inicio, fim);
    }
    void Largura(int coluna, int pixels) override { p_.Largura(coluna, pixels); }
    void Fecha() override { p_.Grava(arquivo_); }

private:
    QString arquivo_;
    PlanilhaXLS p_;
};

// A cell as the grid shows it, with the native type where the value has one.
void EscreveCelula(Destino& d, int linha, int coluna, TcxGridTableView* view, TcxGridColumn* col, int registro)
{
    TcxGridDataController* dc = view->DataController();
    const Variant v = dc->Values(registro, col->Index());
    if (v.IsNull())
        return;
    korvel::TField* campo = nullptr;
    if (auto* bound = dynamic_cast<TcxGridDBDataController*>(dc))
        campo = bound->ItemField(col->Index());
    if (col->Kind() == ckCheckBox || v.type() == Variant::Type::Boolean) {
        d.Booleano(linha, coluna, v.AsBoolean());
        return;
    }
    if (v.type() == Variant::Type::Date) {
        const double data = v.AsDateTime();
        d.Numero(linha, coluna, data, data == std::floor(data) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        return;
    }
    if (v.IsNumeric()) {
        QString formato = campo ? FormatoNumero(campo->DisplayFormat()) : QString();
        if (formato.isEmpty() && (v.type() == Variant::Type::Currency || (campo && campo->DataType() == korvel::ftCurrency)))
            formato = QStringLiteral("#,##0.00");
        d.Numero(linha, coluna, v.AsFloat(), formato);
        return;
    }
    const QString texto = dc->DisplayText(registro, col->Index());
    if (!texto.isEmpty())
        d.Texto(linha, coluna, texto, false);
}

void EscreveView(TcxGridTableView* View, Destino& d)
{
    const QList<TcxGridColumn*> colunas = View->VisibleColumns();
    int linha = 0;

    // Band captions above their columns, as a banded view shows them.
    if (auto* banded = dynamic_cast<TcxGridBandedTableView*>(View)) {
        bool algumaBanda = false;
        for (int i = 0; i < banded->BandCount(); ++i)
            algumaBanda = algumaBanda || (banded->Bands(i)->Visible() && !banded->Bands(i)->Caption().isEmpty());
        if (algumaBanda) {
            int inicio = 0;
            while (inicio < colunas.size()) {
                const int banda = colunas[inicio]->BandIndex();
                int fim = inicio;
                while (fim + 1 < colunas.size() && colunas[fim + 1]->BandIndex() == banda)
                    ++fim;
                const QString caption = banded->Bands(banda) ? banded->Bands(banda)->Caption() : QString();
                if (fim > inicio)
                    d.TituloMesclado(0, inicio, fim, caption);
                else if (!caption.isEmpty())
                    d.Texto(0, inicio, caption, true);
                inicio = fim + 1;
            }
            linha = 1;
        }
    }

    for (int c = 0; c < colunas.size(); ++c) {
        if (!colunas[c]->Caption().isEmpty())
            d.Texto(linha, c, colunas[c]->Caption(), true);
        d.Largura(c, std::max(colunas[c]->Width(), 8));
    }
    ++linha;

    const int registros = View->DataController()->RecordCount();
    for (int r = 0; r < registros; ++r, ++linha)
        for (int c = 0; c < colunas.size(); ++c)
            EscreveCelula(d, linha, c, View, colunas[c], r);

    if (View->ShowFooter())
        for (int c = 0; c < colunas.size(); ++c)
            if (colunas[c]->FooterKind() != skNone)
                d.Texto(linha, c, View->FooterSummaryText(colunas[c]), true);

    d.Fecha();
}

template <typename D>
void Exporta(TcxGridTableView* View, const QString& Arquivo)
{
    if (!View)
        throw korvel::Exception(QStringLiteral("Grid sem visão para exportar."));
    try {
        D destino(Arquivo);
        EscreveView(View, destino);
    } catch (...) {
        // No half-written workbook is left behind.
        QFile::remove(Arquivo);
        throw;
    }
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
    const QString extensao = QLatin1Char('.') + QFileInfo(arquivo).suffix().toUpper();
    if (extensao == QLatin1String(".XLSX")) {
        ExportaViewXLSX(Grid ? Grid->View() : nullptr, arquivo);
    } else if (extensao == QLatin1String(".XLS")) {
        ExportaViewXLS(Grid ? Grid->View() : nullptr, arquivo);
    } else {
        throw korvel::Exception(QStringLiteral("Extensão de arquivo não suportada!"));
    }
    MessageDlg(QStringLiteral("Exportação do grid concluída."), mtInformation, {mbOK});
}

void ExportaViewXLSX(TcxGridTableView* View, const QString& Arquivo) { Exporta<DestinoXLSX>(View, Arquivo); }

void ExportaViewXLS(TcxGridTableView* View, const QString& Arquivo) { Exporta<DestinoXLS>(View, Arquivo); }

} // namespace U_Rotinas_BD
