#pragma once
// The item rows of the mapping form: a document whose items carry the tax groups a test gives,
// loaded and matched under a category the way the clerk confirms it.
#include "fixture_de_para.h"

#include "xml_import/textos_de_para.h"

#include <QRegularExpression>

namespace korvel::test {

// The document with each item's <imposto> group replaced, in order, by the given ones.
inline QString comImpostos(QString xml, const QStringList& impostos)
{
    static const QRegularExpression grupo(QStringLiteral("<imposto>.*?</imposto>"));
    int de = 0;
    for (const QString& imposto : impostos) {
        const QRegularExpressionMatch m = grupo.match(xml, de);
        if (!m.hasMatch())
            break;
        const QString novo = QStringLiteral("<imposto>%1</imposto>").arg(imposto);
        xml.replace(m.capturedStart(), m.capturedLength(), novo);
        de = int(m.capturedStart() + novo.size());
    }
    return xml;
}

class ItensFixture : public DeParaFixture {
protected:
    // The mappings of earlier imports decide instead of the entry-tax rules.
    void modoMapeamento() { run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL"); }

    MapeamentoForm* carregado(const QString& xml, const QString& especie = QStringLiteral("NFE"))
    {
        criaForm(xml, especie);
        form->CarregaDadosNotaFiscal();
        // Entered today: the demo's automatic entry taxes started long before.
        form->edt_Data->SetEditValue(Variant::FromDate(kHoje));
        return form;
    }
    // Types the category and leaves the edit: the items are read and matched and the category's
    // panels laid out. What it raises is collected in `erros`.
    void confirma(const QString& categoria, const std::function<void(ui::UiScript&)>& dialogos = {})
    {
        erros.clear();
        ui::UiScript script;
        if (dialogos)
            dialogos(script);
        form->edt_CategoriaEntrada->SetText(categoria);
        ui::RunHandler(form, [this] { form->edt_CategoriaEntradaExit(form->edt_CategoriaEntrada); });
        EXPECT_EQ(script.Pending(), 0);
    }
    static bool semErros(const QStringList& e) { return e.isEmpty(); }

    // The item row of that position (0 first).
    TDataSet* linha(int i)
    {
        TDataSet* t = form->RxMemoryData;
        t->First();
        t->MoveBy(i);
        return t;
    }
    QString texto(int i, const char* campo) { return linha(i)->FieldByName(QString::fromLatin1(campo))->AsString(); }
    double numero(int i, const char* campo) { return linha(i)->FieldByName(QString::fromLatin1(campo))->AsFloat(); }
};

} // namespace korvel::test
