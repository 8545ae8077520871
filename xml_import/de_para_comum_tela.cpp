// The screen pieces every product-mapping form builds alike.
#include "xml_import/de_para_comum.h"
#include "xml_import/de_para_comum_tela.h"
#include "xml_import/textos_de_para.h"

#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"

namespace korvel::xml_import::comum {

using namespace korvel::ui;

// Builds controls and column lists that vary between forms only in what the caller passes in.
// gradeItens turns a ColunaDef list into grid columns, while colunasDistribuicao and
// colunasDocRelacionados return lists of that same type for their callers. No state is held here:
// controls go back through return values and the grade reference.
DicasCabecalho dicasCabecalho(QWidget* c, int x, int yAgrupar, int yPreenchimento)
{
    DicasCabecalho d{};
    d.agrupar = rotulo(c, "lblAgruparQtde", txt::AgruparQtde, x, yAgrupar);
    d.preenchimento = rotulo(c, "lbPreenchimento", txt::Preenchimento, x, yPreenchimento, true);
    corDoTexto(d.preenchimento, Qt::red);
    return d;
}

// colunas must include AgruparMaterial and ProdutoValorLiquido, since both columns are looked up
// by name afterwards and used directly. The names searched start with p, so it must be the same
// prefix that criaColuna gets.
TcxGridDBBandedTableView* gradeItens(QWidget* form, TcxGrid*& grade, TDataSource* itens, const std::vector<const char*>& bandas,
                                     const std::vector<ColunaDef>& colunas)
{
    grade = componente<TcxGrid>(form, "cxGrid1");
    grade->SetAlign(alTop);
    grade->SetHeight(262);
    const QString p = QStringLiteral("cxGrid1DBBandedTableView1");
    auto* v = new TcxGridDBBandedTableView(form, p);
    for (const char* banda : bandas)
        v->CreateBand(QString::fromUtf8(banda));
    v->DataController()->SetDataSource(itens);
    v->SetShowFooter(true);
    int i = 0;
    for (const ColunaDef& def : colunas)
        criaColuna(v, p, def, i++);
    TcxGridColumn* agrupar = v->findChild<TcxGridColumn*>(p + QStringLiteral("AgruparMaterial"));
    agrupar->SetKind(ckCheckBox);
    // A ticked row stores S and an unticked one null, so code reading the field must not expect N.
    agrupar->SetCheckValues(Variant(QStringLiteral("S")), Variant());
    v->findChild<TcxGridColumn*>(p + QStringLiteral("ProdutoValorLiquido"))->SetFooterSummary(skSum, QStringLiteral("###,###,###,##0.00"));
    return v;
}

// The fixed columns take 200 (60 + 60 + 80); name widths of 200 and 150 would make 550 in all.
std::vector<ColunaDef> colunasDistribuicao(int larguraConta, int larguraObjeto)
{
    return {
        {"CodigoContaContabil", "Conta", "CodigoContaContabil", 60, 0, false, true},
        {"ContaContabil", "Conta Contábil", "ContaContabil", larguraConta, 0, true, false},
        {"CodigoObjetoCusto", "Objeto", "CodigoObjetoCusto", 60, 0, false, true},
        {"ObjetoCusto", "Objeto Custo", "ObjetoCusto", larguraObjeto, 0, true, false},
        {"Valor", "Valor", "Valor", 80, 0, false, false},
    };
}

// The widths add up to 666, of which the access key takes 300.
std::vector<ColunaDef> colunasDocRelacionados()
{
    return {
        {"Nota", "Nota", "Nota", 70, 0, true, false},
        {"DataEmissao", "Data Emissão", "DataEmissao", 84, 0, true, false},
        {"especie", "Espécie", "especie", 50, 0, true, false},
        {"serie", "Série", "serie", 40, 0, true, false},
        {"Mod", "Modelo", "Mod", 46, 0, true, false},
        {"Valor", "Valor", "Valor", 76, 0, true, false},
        {"chaveacesso", "Chave Acesso", "chaveacesso", 300, 0, true, false},
    };
}

} // namespace korvel::xml_import::comum
