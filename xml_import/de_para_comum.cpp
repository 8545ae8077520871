// The pieces every product-mapping form shares.
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_de_para.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/data/db.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"

#include <QDate>
#include <QMetaObject>
#include <QFont>
#include <QPalette>
#include <charconv>
#include <cmath>

namespace korvel::xml_import {

namespace {
// A number as the documents write it (digits, at most one point with digits on both sides, a
// leading minus), read to the nearest double as the general reading does; false for any other
// text, which the general reading takes.
bool numeroSimples(const QString& t, double& valor)
{
    char texto[40];
    const qsizetype n = t.size();
    if (n == 0 || n > qsizetype(sizeof texto))
        return false;
    qsizetype ponto = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c == u'.' && ponto < 0)
            ponto = i;
        else if (!(c >= u'0' && c <= u'9') && !(c == u'-' && i == 0))
            return false;
        texto[i] = char(c);
    }
    const qsizetype inicio = texto[0] == '-' ? 1 : 0;
    if (n == inicio || ponto == inicio || ponto == n - 1)
        return false;
    const auto r = std::from_chars(texto, texto + n, valor);
    return r.ec == std::errc() && r.ptr == texto + n;
}
} // namespace

Variant NumeroDocumento(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Variant();
    if (double valor = 0; numeroSimples(t, valor))
        return Variant(valor);
    // The document writes a decimal point; the Brazilian format reads it as the decimal comma.
    FormatSettings brasil;
    brasil.DecimalSeparator = QLatin1Char(',');
    brasil.ThousandSeparator = QLatin1Char('.');
    double valor = 0;
    if (!TryStrToFloat(QString(t).replace(QLatin1Char('.'), QLatin1Char(',')), valor, brasil))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
    return Variant(valor);
}

} // namespace korvel::xml_import

namespace korvel::xml_import::comum {

using namespace korvel::ui;

InsercaoParametroCte insercaoParametroCte(const std::vector<std::pair<QString, Variant>>& chave,
                                          const std::vector<std::pair<QString, Variant>>& item)
{
    auto doItem = [&item](const char* nome) {
        for (const auto& [n, v] : item)
            if (n == QLatin1String(nome))
                return v;
        return Variant();
    };
    InsercaoParametroCte r;
    r.valores = chave;
    r.valores.emplace_back(QStringLiteral("ID"),
                           Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_PARAMETRO_IMPORT_XML_CTE"))));
    const std::pair<const char*, const char*> colunas[] = {
        {"CODIGO_MATERIAL", "CODIGO_MATERIAL"},       {"UNIDADE_MEDIDA", "CODIGO_UNIDADE_MEDIDA"},
        {"CST_ICMS", "CODIGO_SITUACAO_TRIBUTARIA"},   {"ALIQUOTA_ICMS", "ALIQUOTA_ICMS_NFE"},
        {"CST_IPI", "SITUACAO_TRIBUTARIA_IPI"},       {"ALIQUOTA_IPI", "ALIQUOTA_IPI_NFE"},
        {"CST_PIS_COFINS", "SITUACAO_TRIBUTARIA_PIS"}, {"ALIQUOTA_PIS", "ALIQUOTA_PIS"},
        {"ALIQUOTA_COFINS", "ALIQUOTA_COFINS"},
    };
    QStringList nomes, marcadores;
    for (const auto& [coluna, doInsert] : colunas) {
        nomes << QString::fromLatin1(coluna);
        marcadores << QLatin1Char(':') + QString::fromLatin1(coluna);
        r.valores.emplace_back(QString::fromLatin1(coluna), doItem(doInsert));
    }
    r.linhas = {QStringLiteral("INSERT INTO KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE (ID_PARAMETRO_IMPORT_XML_CTE, SEQUENCIAL_CATEGORIA_ENTRADA,"),
                QStringLiteral("  MATERIAL_DESCRICAO_DE, ") + nomes.join(QStringLiteral(", ")) + QStringLiteral(")"),
                QStringLiteral("VALUES (:ID, :CATEGORIA, :DESCRICAO, ") + marcadores.join(QStringLiteral(", ")) + QStringLiteral(")")};
    return r;
}

TRxMemoryData* novaTabela(QObject* dono, const char* nome)
{
    auto* t = new TRxMemoryData(dono);
    t->setObjectName(QString::fromLatin1(nome));
    return t;
}

TDataSource* novaFonte(QObject* dono, const char* nome, TDataSet* tabela)
{
    auto* ds = new TDataSource(dono);
    ds->setObjectName(QString::fromLatin1(nome));
    ds->SetDataSet(tabela);
    return ds;
}

TQuery* novaConsulta(QObject* dono, const char* nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(linhas.join(QLatin1Char('\n')));
    return q;
}

void defineCampos(TRxMemoryData* t, const std::vector<CampoDef>& campos)
{
    for (const CampoDef& c : campos) {
        TField* f = t->AddFieldDef(QString::fromLatin1(c.nome), TFieldType(c.tipo), c.tamanho);
        if (c.formato)
            f->SetDisplayFormat(QString::fromLatin1(c.formato));
    }
}

std::vector<CampoDef> camposItem(int tamanhoDescricaoPara)
{
    return {
        {"ProdutoDe", ftString, 20, nullptr},
        {"ProdutoDescricao", ftString, 40, nullptr},
        {"ProdutoQtde", ftFloat, 0, "#,###,##0.00"},
        {"ProdutoUnitario", ftFloat, 0, "###,###,###,##0.00"},
        {"ProdutoValor", ftFloat, 0, "###,###,###,##0.00"},
        {"ProdutoValorLiquido", ftFloat, 0, "###,###,###,##0.00"},
        {"UnidadeMedida", ftString, 20, nullptr},
        {"id_item", ftInteger, 0, nullptr},
        {"DescontoItem", ftFloat, 0, nullptr},
        {"ValorFrete", ftFloat, 0, nullptr},
        {"DespesasAcessorias", ftFloat, 0, nullptr},
        {"ProdutoPara", ftString, 20, nullptr},
        {"DescricaoProdutoPara", ftString, tamanhoDescricaoPara, nullptr},
        {"UnidadeMaterial", ftString, 20, nullptr},
        {"FatorConversao", ftFloat, 0, nullptr},
        {"QuantidadeCompra", ftFloat, 0, "#,0.000"},
        {"QuantidadeConvertida", ftFloat, 0, "#,0.000"},
        {"UnidadeEstoque", ftString, 20, nullptr},
        {"CodigoAlmoxarifado", ftFloat, 0, nullptr},
        {"AplicacaoDireta", ftInteger, 0, nullptr},
        {"AgruparMaterial", ftString, 20, nullptr},
        {"CfopDe", ftString, 20, nullptr},
        {"CfopPara", ftString, 20, nullptr},
        {"IcmsDe", ftString, 20, nullptr},
        {"IcmsPara", ftString, 20, nullptr},
        {"IpiDe", ftString, 20, nullptr},
        {"IpiPara", ftString, 20, nullptr},
        {"CofinsDe", ftString, 20, nullptr},
        {"CofinsPara", ftString, 20, nullptr},
        {"AliquotaIcms", ftFloat, 0, nullptr},
        {"ReducaoIcms", ftFloat, 0, nullptr},
        {"BaseCalculoIcms", ftFloat, 0, nullptr},
        {"ValorIcms", ftFloat, 0, nullptr},
        {"AliquotaIcmsST", ftFloat, 0, nullptr},
        {"BaseCalculoIcmsST", ftFloat, 0, nullptr},
        {"ValorIcmsST", ftFloat, 0, nullptr},
        {"AliquotaIPI", ftFloat, 0, nullptr},
        {"BaseCalculoIPI", ftFloat, 0, nullptr},
        {"ValorIPI", ftFloat, 0, nullptr},
        {"AliquotaPis", ftFloat, 0, nullptr},
        {"BaseCalculoPIS", ftFloat, 0, nullptr},
        {"ValorPIS", ftFloat, 0, nullptr},
        {"AliquotaCofins", ftFloat, 0, nullptr},
        {"BaseCalculoCofins", ftFloat, 0, nullptr},
        {"ValorCofins", ftFloat, 0, nullptr},
        {"id_parametro_imp_ent_ICMS", ftFloat, 0, nullptr},
        {"id_parametro_imp_ent_IPI", ftFloat, 0, nullptr},
        {"id_parametro_imp_ent_PISCOFINS", ftFloat, 0, nullptr},
    };
}

std::vector<CampoDef> camposDistribuicao()
{
    return {
        {"CodigoContaContabil", ftFloat, 0, nullptr},
        {"ContaContabil", ftString, 100, nullptr},
        {"CodigoObjetoCusto", ftString, 7, nullptr},
        {"ObjetoCusto", ftString, 19, nullptr},
        {"Valor", ftFloat, 0, "###,###,###,##0.00"},
        {"ProdutoPara", ftString, 20, nullptr},
        {"CodigoAlmoxarifado", ftFloat, 0, nullptr},
        {"id_item", ftInteger, 0, nullptr},
    };
}

std::vector<CampoDef> camposTitulos(int tamanhoDuplicata)
{
    return {
        {"Fornecedor", ftFloat, 0, nullptr},
        {"RazaoSocial", ftString, 100, nullptr},
        {"NumeroDuplicata", ftString, tamanhoDuplicata, nullptr},
        {"Valor", ftFloat, 0, "###,###,###,##0.00"},
        {"Sequencial", ftInteger, 0, nullptr},
        {"DataVencimento", ftDate, 0, nullptr},
        {"Aprovado", ftInteger, 0, nullptr},
    };
}

std::vector<CampoDef> camposDocRelacionados()
{
    return {
        {"Nota", ftFloat, 0, nullptr},
        {"DataEmissao", ftString, 100, nullptr},
        {"especie", ftString, 7, nullptr},
        {"serie", ftString, 19, nullptr},
        {"chaveacesso", ftString, 44, nullptr},
        {"Mod", ftString, 20, nullptr},
        {"Valor", ftString, 20, nullptr},
    };
}

void zeraAliquotas(TDataSet* item)
{
    for (const char* campo : {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"})
        item->FieldByName(QString::fromLatin1(campo))->SetAsFloat(0);
}

bool carregaNaExibicao(TForm* f, std::exception_ptr& erro, const std::function<void()>& carga)
{
    try {
        carga();
        return true;
    } catch (...) {
        // The show handler's failures would stop at the form: this one ends the form instead.
        erro = std::current_exception();
        QMetaObject::invokeMethod(f, [f] { f->SetModalResult(mrCancel); }, Qt::QueuedConnection);
        return false;
    }
}

bool impostoEntradaAutomatico(TcxDateEdit* dataEntrada, Variant& inicio)
{
    if (!invoices::VerificaImpostoEntradaAuto())
        return false;
    inicio = invoices::RetornaInicioImpostoEntradaAuto();
    const double desde = inicio.IsNull() ? 0 : std::floor(inicio.AsDateTime());
    return !dataEntrada->IsEmpty() && std::floor(dataEntrada->Date()) >= desde;
}

qint64 inteiroDoTexto(const QString& texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

double numeroOuZero(const QString& texto)
{
    const Variant v = NumeroDocumento(texto);
    return v.IsNull() ? 0.0 : v.AsFloat();
}

double numeroExigido(const QString& texto)
{
    const Variant v = NumeroDocumento(texto);
    if (v.IsNull())
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return v.AsFloat();
}

double dia(TDateTime d) { return std::floor(d); }

void emEdicao(TDataSet* t)
{
    if (t->State() != dsEdit && t->State() != dsInsert)
        t->Edit();
}

void posta(TDataSet* t)
{
    if (t->State() == dsEdit || t->State() == dsInsert)
        t->Post();
}

Ref<IXMLNode> filho(const Ref<IXMLNode>& no, const QString& nome)
{
    return no ? no->ChildNodes()->FindNode(nome) : Ref<IXMLNode>();
}

QString textoFilho(const Ref<IXMLNode>& no, const QString& nome)
{
    Ref<IXMLNode> f = filho(no, nome);
    return f && f->IsTextElement() ? f->Text() : QString();
}

QString dataBrasileira(const QString& texto)
{
    return texto.mid(8, 2) + QLatin1Char('/') + texto.mid(5, 2) + QLatin1Char('/') + texto.mid(0, 4);
}

Variant dataDeTexto(const QString& texto)
{
    if (texto.isEmpty() || texto == QLatin1String("//"))
        return Variant();
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(texto));
    return Variant::FromDate(EncodeDate(d.year(), d.month(), d.day()));
}

void confereRaiz(const Ref<IXMLDocument>& documento, bool nfe, const char* namespaceNFe)
{
    documento->SetActive(true);
    // The bindings take any root and fail later in the platform's words: a document of another
    // kind is refused here, saying what is read.
    const Ref<IXMLNode> raiz = documento->IsEmptyDoc() ? Ref<IXMLNode>() : documento->DocumentElement();
    const QString nome = nfe ? QStringLiteral("nfeProc") : QStringLiteral("cteProc");
    const QString ns = QString::fromLatin1(nfe ? namespaceNFe : procCTe_v200::TargetNamespace);
    if (!raiz || raiz->LocalName() != nome || raiz->NamespaceURI().compare(ns, Qt::CaseInsensitive) != 0)
        throw Exception(nfe ? txt::NaoEhNFeProcessada : txt::NaoEhCTeProcessado);
}

QString descricaoNatureza(int n)
{
    switch (n) {
    case 1: return QStringLiteral("Distribuidor");
    case 2: return QStringLiteral("Fabricante");
    case 3: return QStringLiteral("Operador Logístico");
    case 4: return QStringLiteral("Importador");
    default: return QStringLiteral("Nulo");
    }
}

QString descricaoEnquadramento(int n)
{
    switch (n) {
    case 1: return QStringLiteral("Consumidor");
    case 2: return QStringLiteral("Simples Nacional");
    default: return QStringLiteral("Nulo");
    }
}

Emitente buscaEmitente(double codigoFornecedor, const QString& cnpj)
{
    const bool porCodigo = codigoFornecedor != 0;
    auto q = invoices::detalhe::consulta({
        QStringLiteral("SELECT E.ID_ENTIDADE, E.NOME, E.UF, E.CODIGO_ENTIDADE, F.CODIGO_FORNECEDOR,"),
        QStringLiteral("       NVL(TO_NUMBER(F.NATUREZA_ESTABELECIMENTO), 0) NATUREZA_ESTABELECIMENTO,"),
        QStringLiteral("       CASE WHEN NVL(E.SIMPLES_NACIONAL, 0) = 1 THEN 2"),
        QStringLiteral("            WHEN NVL(C.CONSUMIDOR_FINAL, 0) = 1 THEN 1 ELSE 0 END ENQUADRAMENTO_CLIENTE,"),
        QStringLiteral("       CASE WHEN NVL(E.SIMPLES_NACIONAL, 0) = 1 THEN 2 ELSE 0 END ENQUADRAMENTO_FORNECEDOR"),
        QStringLiteral("  FROM KORVEL_VEN.ENTIDADE E, KORVEL_MAT.FORNECEDOR F, KORVEL_FIN.CLIENTE C"),
        QStringLiteral(" WHERE F.ID_ENTIDADE(+) = E.ID_ENTIDADE"),
        QStringLiteral("   AND C.ID_ENTIDADE(+) = E.ID_ENTIDADE"),
        porCodigo ? QStringLiteral("   AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR") : QStringLiteral("   AND E.CPF_CNPJ = :CNPJ"),
        QStringLiteral(" ORDER BY F.CODIGO_FORNECEDOR"),
    });
    if (porCodigo)
        q->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetAsFloat(codigoFornecedor);
    else
        q->ParamByName(QStringLiteral("CNPJ"))->SetAsString(cnpj);
    q->Open();
    Emitente e;
    if (q->IsEmpty())
        return e;
    auto campo = [&q](const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); };
    e.achado = true;
    e.codigoFornecedor = campo("CODIGO_FORNECEDOR")->AsFloat();
    e.idEntidade = campo("ID_ENTIDADE")->AsFloat();
    e.uf = campo("UF")->AsString();
    e.nome = campo("NOME")->AsString();
    e.natureza = int(campo("NATUREZA_ESTABELECIMENTO")->AsInteger());
    e.enquadramentoCliente = int(campo("ENQUADRAMENTO_CLIENTE")->AsInteger());
    e.enquadramentoFornecedor = int(campo("ENQUADRAMENTO_FORNECEDOR")->AsInteger());
    return e;
}

namespace {
// The columns of a CT-e component's freight parameter.
QString colunasParametroCte()
{
    return QStringLiteral("P.CODIGO_MATERIAL, P.UNIDADE_MEDIDA, P.MATERIAL_DESCRICAO_DE, P.CST_ICMS, P.ALIQUOTA_ICMS, P.CST_IPI,"
                          " P.ALIQUOTA_IPI, P.CST_PIS_COFINS, P.ALIQUOTA_PIS, P.ALIQUOTA_COFINS");
}
} // namespace

QStringList sqlNatOperacao()
{
    return {
        QStringLiteral("SELECT D.CODIGO_NATUREZA_OPERACAO_PARA FROM KORVEL_MAT.DEPARA_NATUREZA_OPERACAO D"),
        QStringLiteral(" WHERE D.CODIGO_NATUREZA_OPERACAO_DE = :CODIGO_NATUREZA_OPERACAO_DE"),
        QStringLiteral("   AND D.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"),
    };
}

QStringList sqlSTIcmsPara()
{
    return {
        QStringLiteral("SELECT D.CODIGO_ST_PARA FROM KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA D"),
        QStringLiteral(" WHERE D.CODIGO_ST_DE = :CODIGO_ST_DE AND D.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"),
    };
}

QStringList sqlBuscaParametroImport()
{
    const QString colunasParametro = colunasParametroCte();
    return {
        QStringLiteral("SELECT ") + colunasParametro + QStringLiteral(", M.ID_CLASSIFICACAO_FISCAL"),
        QStringLiteral("  FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE P, KORVEL_MAT.MATERIAL M"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral("   AND P.SEQUENCIAL_CATEGORIA_ENTRADA = :P_SEQUENCIAL_CATEGORIA"),
        QStringLiteral("   AND UPPER(P.MATERIAL_DESCRICAO_DE) = UPPER(:P_MATERIAL)"),
    };
}

QStringList sqlParametrosCte()
{
    const QString colunasParametro = colunasParametroCte();
    return {
        QStringLiteral("SELECT ") + QString(colunasParametro).replace(QStringLiteral("P."), QStringLiteral("T."))
            + QStringLiteral(", REPLACE(M.NOME, 'Ç', 'C') DESCRICAO_MATERIAL, M.APLICACAO_DIRETA, M.ID_CLASSIFICACAO_FISCAL"),
        QStringLiteral("  FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE T, KORVEL_MAT.MATERIAL M"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = T.CODIGO_MATERIAL"),
        QStringLiteral("   AND T.SEQUENCIAL_CATEGORIA_ENTRADA = :sequencial_categoria_entrada"),
        QStringLiteral("   AND T.MATERIAL_DESCRICAO_DE = UPPER(:material_descricao_de)"),
    };
}

QStringList sqlVerificaTransportadora()
{
    return {
        QStringLiteral("SELECT CASE WHEN NVL(C.FRETE, 0) = 1 AND NVL(T.ID_TRANSP_PARAMETROS_REGRAS, 0) > 0"),
        QStringLiteral("             AND NVL(CS.UTILIZA_FECHAMENTO_FIN_FRETE, 0) = 1 THEN 1 ELSE 0 END GERA_TITULO_FRETE_AUTO,"),
        QStringLiteral("       P.NUMERO, P.PERCENTUAL, P.DIAS_VENCIMENTO, T.RAZAO_SOCIAL,"),
        QStringLiteral("       NVL(T.CRITERIO_APROVACAO_PARCELAS, 'T') CRITERIO_APROVACAO_PARCELAS,"),
        QStringLiteral("       MAX(P.NUMERO) OVER () ULTIMA_PARCELA"),
        QStringLiteral("  FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C, KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.TRANSPORTADORA T,"),
        QStringLiteral("       KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS P, KORVEL.CONFIG_KORVEL CS"),
        QStringLiteral(" WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"),
        QStringLiteral("   AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
        QStringLiteral("   AND T.ID_ENTIDADE(+) = F.ID_ENTIDADE"),
        QStringLiteral("   AND P.ID_TRANSP_PARAMETROS_REGRAS(+) = T.ID_TRANSP_PARAMETROS_REGRAS"),
        QStringLiteral(" ORDER BY P.NUMERO"),
    };
}

std::vector<Parcela> parcelasDoPlano(TQuery* plano, const invoices::Valor& total)
{
    using invoices::Valor;
    std::vector<Parcela> parcelas;
    auto campo = [plano](const char* nome) { return plano->FieldByName(QString::fromLatin1(nome)); };
    Valor acumulado;
    for (plano->First(); !plano->Eof(); plano->Next()) {
        const bool criterio = campo("CRITERIO_APROVACAO_PARCELAS")->AsString() == QLatin1String("S");
        const qint64 numero = campo("NUMERO")->AsInteger();
        const qint64 ultima = campo("ULTIMA_PARCELA")->AsInteger();
        Valor valor;
        if (criterio && numero == ultima) {
            valor = total - acumulado;
        } else {
            valor = (Valor::De(campo("PERCENTUAL")) * total / Valor(100)).Arredonda(2);
            acumulado += valor;
        }
        if (valor > Valor(0))
            parcelas.push_back({valor, campo("DIAS_VENCIMENTO")->AsFloat(), criterio && numero == 1 && ultima > 1 ? 1 : 0});
    }
    return parcelas;
}

QStringList sqlMaterialAtivo()
{
    return {QStringLiteral("SELECT M.NOME, M.UNIDADE_MEDIDA_PRINCIPAL,"),
            QStringLiteral("       NVL((SELECT U.CODIGO_UNIDADE_MEDIDA FROM KORVEL_MAT.UNIDADE_MEDIDA U, KORVEL_MAT.CONVERSAO_UNIDADE C"),
            QStringLiteral("             WHERE C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA"),
            QStringLiteral("               AND C.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
            QStringLiteral("               AND U.CODIGO_UNIDADE_MEDIDA = :UNIDADE_MEDIDA_XML), M.UNIDADE_MEDIDA_PRINCIPAL) CODIGO_UNIDADE_MEDIDA"),
            QStringLiteral("  FROM KORVEL_MAT.V_MATERIAL M"),
            QStringLiteral(" WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND M.SITUACAO = 'D'")};
}

std::vector<std::pair<QString, Variant>> valoresMaterialAtivo(const Variant& codigo, const QString& unidade)
{
    return {{QStringLiteral("CODIGO_MATERIAL"), codigo}, {QStringLiteral("UNIDADE_MEDIDA_XML"), Variant(unidade)}};
}

std::unique_ptr<TQuery> materialAtivo(const Variant& codigo, const QString& unidade)
{
    return invoices::detalhe::abre(sqlMaterialAtivo(), valoresMaterialAtivo(codigo, unidade));
}

QString ordensVinculadas(const QStringList& linhas, std::vector<std::pair<QString, Variant>>& valores)
{
    QStringList marcadores;
    for (const QString& linha : linhas) {
        if (linha.trimmed().isEmpty())
            continue;
        const QString nome = QStringLiteral("OC%1").arg(marcadores.size());
        marcadores << QLatin1Char(':') + nome;
        valores.emplace_back(nome, Variant(linha.trimmed()));
    }
    return marcadores.join(QStringLiteral(", "));
}

qint64 inteiroDistribuicao(const QString& texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (ok)
        return v;
    const double d = texto.trimmed().toDouble(&ok);
    return ok ? qint64(d) : 0;
}

Variant descricaoContaContabil(const QString& conta, double empresa)
{
    auto q = invoices::detalhe::abre({QStringLiteral("SELECT C.DESCRICAO FROM KORVEL_FIS.CONTA_CONTABIL C"),
                                      QStringLiteral(" WHERE C.CONTA = :CONTA"),
                                      QStringLiteral("   AND (C.CODIGO_EMPRESA = :EMPRESA"),
                                      QStringLiteral("        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL F"),
                                      QStringLiteral("                                 WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))")},
                                     {{QStringLiteral("CONTA"), Variant(QString::number(inteiroDistribuicao(conta)))},
                                      {QStringLiteral("EMPRESA"), Variant(empresa)}});
    return q->IsEmpty() ? Variant() : q->Fields(0)->Value();
}

Variant descricaoObjetoCusto(const QString& codigo)
{
    auto q = invoices::detalhe::abre(
        {QStringLiteral("SELECT DESCRICAO FROM KORVEL_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO")},
        {{QStringLiteral("CODIGO_OBJETO_CUSTO"), Variant(double(inteiroDistribuicao(codigo)))}});
    return q->IsEmpty() ? Variant() : q->Fields(0)->Value();
}

void incluiDistribuicao(TRxMemoryData* d, TDataSet* item)
{
    d->Append();
    d->FieldByName(QStringLiteral("Valor"))->SetAsFloat(0);
    d->FieldByName(QStringLiteral("id_item"))->SetValue(item->FieldByName(QStringLiteral("id_item"))->Value());
    d->FieldByName(QStringLiteral("ProdutoPara"))->SetAsString(item->FieldByName(QStringLiteral("ProdutoPara"))->AsString());
    d->FieldByName(QStringLiteral("CodigoAlmoxarifado"))->SetValue(item->FieldByName(QStringLiteral("CodigoAlmoxarifado"))->Value());
    d->Post();
}

void excluiLinha(TDataSet* t)
{
    if (!t->IsEmpty())
        t->Delete();
}

void poeTexto(TField* f, const QString& texto) { f->SetAsString(f->Size() > 0 ? texto.left(f->Size()) : texto); }

void poeTextoInteiro(TField* f, const QString& texto)
{
    if (f->Size() > 0 && texto.size() > f->Size())
        throw Exception(QStringLiteral("O texto \"%1\" do documento tem %2 caracteres, mais que os %3 do campo %4: importação não realizada.")
                            .arg(texto)
                            .arg(texto.size())
                            .arg(f->Size())
                            .arg(f->FieldName()));
    f->SetAsString(texto);
}

bool propoeTitulosCTe(const TitulosCTe& t)
{
    using invoices::Valor;
    TQuery* q = t.plano;
    q->Close();
    q->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetAsFloat(t.codFornec);
    q->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->SetValue(Variant(t.categoria));
    q->Open();
    auto campo = [q](const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); };
    t.titulos->EmptyTable();
    int sequencial = 0;
    auto novoTitulo = [&](const Variant& valor, const Variant& vencimento, int aprovado, const QString& razao) {
        t.titulos->Append();
        t.titulos->FieldByName(QStringLiteral("Valor"))->SetValue(valor);
        poeTexto(t.titulos->FieldByName(QStringLiteral("NumeroDuplicata")), t.numeroNota);
        t.titulos->FieldByName(QStringLiteral("DataVencimento"))->SetValue(vencimento);
        t.titulos->FieldByName(QStringLiteral("Fornecedor"))->SetAsFloat(t.codFornec);
        // The carrier's name replaces the supplier's, empty when the issuer has no carrier record.
        t.titulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(razao);
        t.titulos->FieldByName(QStringLiteral("Sequencial"))->SetAsInteger(sequencial++);
        t.titulos->FieldByName(QStringLiteral("Aprovado"))->SetAsInteger(aprovado);
        t.titulos->Post();
    };
    const bool doPlano = !q->IsEmpty() && campo("GERA_TITULO_FRETE_AUTO")->AsInteger() == 1;
    if (!doPlano) {
        const QString razao = q->IsEmpty() ? QString() : campo("RAZAO_SOCIAL")->AsString();
        const Ref<IXMLNode> cobr = filho(filho(t.infCte, QStringLiteral("infCTeNorm")), QStringLiteral("cobr"));
        const Variant emissao = dataDeTexto(t.dataEmissao);
        // Only the bill carries the original value; the duplicates follow without one.
        const Ref<IXMLNode> fatura = filho(cobr, QStringLiteral("fat"));
        for (Ref<IXMLNode> no = fatura; no; no = no->NextSibling())
            novoTitulo(NumeroDocumento(textoFilho(no, QStringLiteral("vOrig"))), emissao, 0, razao);
        // Billed by its duplicates alone: each one is a title of its own value and due date (the
        // emission date when it gives none), so a confirmed category does not leave the carrier's
        // bill without a title.
        if (!fatura) {
            for (Ref<IXMLNode> no = filho(cobr, QStringLiteral("dup")); no; no = no->NextSibling()) {
                if (no->NodeName() != QLatin1String("dup"))
                    continue;
                const QDate dia = QDate::fromString(textoFilho(no, QStringLiteral("dVenc")).trimmed(), QStringLiteral("yyyy-MM-dd"));
                novoTitulo(NumeroDocumento(textoFilho(no, QStringLiteral("vDup"))),
                           dia.isValid() ? Variant::FromDate(EncodeDate(dia.year(), dia.month(), dia.day())) : emissao, 0, razao);
            }
        }
        t.titulos->First();
        return true;
    }
    const Variant totalDocumento = NumeroDocumento(t.valorTotal);
    if (totalDocumento.IsNull())
        throw EConvertError(QStringLiteral("'' is not a valid floating point value"));
    const Valor total = Valor::De(totalDocumento);
    const Variant emissao = dataDeTexto(t.dataEmissao);
    if (emissao.IsNull())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(t.dataEmissao));
    Valor acumulado;
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 numero = campo("NUMERO")->AsInteger();
        const qint64 ultima = campo("ULTIMA_PARCELA")->AsInteger();
        Valor valor;
        if (numero != ultima) {
            valor = (Valor::De(campo("PERCENTUAL")) * total / Valor(100)).Arredonda(2);
            acumulado += valor;
        } else {
            // The last instalment takes what the others left, whatever its percentage.
            valor = total - acumulado;
        }
        if (valor > Valor(0))
            novoTitulo(valor.AsVariant(), Variant::FromDate(emissao.AsDateTime() + campo("DIAS_VENCIMENTO")->AsFloat()),
                       numero == 1 && ultima > 1 ? 1 : 0, campo("RAZAO_SOCIAL")->AsString());
    }
    t.titulos->First();
    return false;
}

void leIPI(const Ref<IXMLNode>& IPI, QString& Aliquota, QString& Base, QString& Valor, QString& CST)
{
    Aliquota.clear();
    Base.clear();
    Valor.clear();
    CST = textoFilho(filho(IPI, QStringLiteral("IPINT")), QStringLiteral("CST"));
    if (!CST.isEmpty())
        return;
    const Ref<IXMLNode> trib = filho(IPI, QStringLiteral("IPITrib"));
    CST = textoFilho(trib, QStringLiteral("CST"));
    if (CST.isEmpty())
        return;
    Aliquota = textoFilho(trib, QStringLiteral("pIPI"));
    Base = textoFilho(trib, QStringLiteral("vBC"));
    Valor = textoFilho(trib, QStringLiteral("vIPI"));
}

void leContribuicao(const Ref<IXMLNode>& tributo, const char* sigla, QString& Aliquota, QString& Base, QString& Valor, QString& CST)
{
    Aliquota.clear();
    Base.clear();
    Valor.clear();
    CST.clear();
    const QString s = QString::fromLatin1(sigla);
    struct Grupo {
        QString nome;
        bool aliquota, base, valor;
    };
    const Grupo grupos[] = {
        {s + QStringLiteral("Aliq"), true, true, true},
        {s + QStringLiteral("NT"), false, false, false},
        {s + QStringLiteral("Outr"), true, true, true},
        {s + QStringLiteral("Qtde"), false, false, true},
    };
    for (const Grupo& g : grupos) {
        const Ref<IXMLNode> no = filho(tributo, g.nome);
        const QString cst = textoFilho(no, QStringLiteral("CST"));
        if (cst.isEmpty())
            continue;
        CST = cst;
        if (g.aliquota)
            Aliquota = textoFilho(no, QLatin1Char('p') + s);
        if (g.base)
            Base = textoFilho(no, QStringLiteral("vBC"));
        if (g.valor)
            Valor = textoFilho(no, QLatin1Char('v') + s);
        return;
    }
}

namespace {

// Whatever stops a rule step reaches the clerk after the step's wrapping text; a refusal already
// shown stays silent.
template <class F>
void comEnvoltorio(const QString& envoltorio, F&& passo)
{
    try {
        passo();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(envoltorio + QStringLiteral("\n") + ui::ExceptionMessage(e));
    }
}

QString linhasProdutoCategoria(const ContextoRegra& c)
{
    return QStringLiteral("\n Produto: ") + c.produto + QStringLiteral(" - ") + c.descricaoProduto + QStringLiteral("\n Categoria: ")
           + QString::number(c.categoria) + QStringLiteral(" - ") + c.descricaoCategoria;
}

QString linhasOrigemDestino(const ContextoRegra& c)
{
    return QStringLiteral("\n UF Origem: ") + c.ufOrigem + QStringLiteral("\n UF Destino: ") + c.ufDestino + QStringLiteral("\n Natureza: ")
           + QString::number(c.natureza) + QStringLiteral("\n Enquadramento: ") + c.descricaoEnquadramento;
}

} // namespace

void regraICMS(const ContextoRegra& c, const AplicaRegra& aplica)
{
    comEnvoltorio(QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: "), [&c, &aplica] {
        invoices::TRetornaRegra regra = invoices::BuscaRegraImpostoICMS(c.categoria, c.ufOrigem, c.ufDestino, c.natureza, c.enquadramento,
                                                                        c.idClassificacaoFiscal, c.dataEntrada);
        if (!invoices::RegraEncontrada(regra))
            throw Exception(QStringLiteral("Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: ")
                            + linhasProdutoCategoria(c) + linhasOrigemDestino(c) + QStringLiteral("\n Data Entrada: ")
                            + c.textoDataEntrada);
        aplica(regra);
    });
}

void regraIPI(const ContextoRegra& c, const AplicaRegra& aplica)
{
    comEnvoltorio(QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de IPI: "), [&c, &aplica] {
        invoices::TRetornaRegra regra = invoices::BuscaRegraImpostoIPI(c.categoria, c.idClassificacaoFiscal, c.idEntidade, c.dataEntrada);
        if (!invoices::RegraEncontrada(regra))
            throw Exception(QStringLiteral("Não foi encontrado uma Regra de impostos de IPI para entrada desse produto: ")
                            + linhasProdutoCategoria(c) + QStringLiteral("\n Fornecedor: ") + QString::number(c.idEntidade)
                            + QStringLiteral(" - ") + c.nomeEmitente + QStringLiteral("\n Data Entrada: ") + c.textoDataEntrada
                            + QStringLiteral("\nClassificação Fiscal: ") + QString::number(c.idClassificacaoFiscal));
        aplica(regra);
    });
}

void regraPisCofins(const ContextoRegra& c, const AplicaRegra& aplica)
{
    comEnvoltorio(QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de PISCOFINS: "), [&c, &aplica] {
        invoices::TRetornaRegra regra =
            invoices::BuscaRegraImpostoPisCofins(c.categoria, c.idClassificacaoFiscal, c.enquadramento, c.idEntidade, c.dataEntrada);
        if (!invoices::RegraEncontrada(regra))
            throw Exception(QStringLiteral("Não foi encontrado uma Regra de impostos de PISCOFINS para entrada desse produto: ")
                            + linhasProdutoCategoria(c) + linhasOrigemDestino(c));
        aplica(regra);
    });
}

QString textoRegra(const Variant& v) { return v.IsNull() ? QString() : v.AsString(); }

TLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, int x, int y, bool negrito)
{
    auto* l = componente<TLabel>(pai, nome);
    l->SetCaption(texto);
    l->move(x, y);
    if (negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->adjustSize();
    return l;
}

void corDoTexto(QWidget* w, const QColor& cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, cor);
    w->setPalette(p);
}

TGroupBox* grupo(QWidget* pai, const char* nome, const QString& titulo)
{
    auto* g = componente<TGroupBox>(pai, nome);
    g->SetCaption(titulo);
    return g;
}

TcxGridColumn* criaColuna(TcxGridTableView* view, const QString& prefixo, const ColunaDef& c, int posicao)
{
    TcxGridColumn* col = view->CreateColumn(prefixo + QString::fromLatin1(c.nome));
    col->SetCaption(QString::fromUtf8(c.titulo));
    col->SetFieldName(QString::fromLatin1(c.campo));
    col->SetWidth(c.largura);
    col->SetPosition(c.banda, posicao);
    col->SetReadOnly(c.somenteLeitura);
    col->SetEditing(!c.somenteLeitura);
    if (c.botao)
        col->SetKind(ckButton);
    return col;
}

void ligaPesquisaFornecedor(TcxGridDBTableView* titulos, std::function<void(QObject*)> pesquisa)
{
    TcxGridColumn* fornecedor = titulos->GetColumnByFieldName(QStringLiteral("Fornecedor"));
    fornecedor->SetButtonEditable(true);
    fornecedor->OnButtonClick = [titulos, pesquisa](TcxGridColumn* c, int registro) {
        if (registro >= 0)
            titulos->DataController()->SetFocusedRecordIndex(registro);
        pesquisa(c);
    };
    titulos->OnEditKeyDown = [pesquisa](TcxGridTableView*, TcxGridColumn* item, TKey& key) {
        if (key == VK_F3 && item && item->FieldName() == QLatin1String("Fornecedor")) {
            key = VK_NONE;
            pesquisa(item);
        }
    };
}

TcxGridDBTableView* criaGrade(TcxGrid* grade, QObject* dono, const char* nomeView, TDataSource* fonte,
                              const std::vector<ColunaDef>& colunas)
{
    auto* view = new TcxGridDBTableView(dono, QString::fromLatin1(nomeView));
    view->DataController()->SetDataSource(fonte);
    int i = 0;
    for (const ColunaDef& c : colunas)
        criaColuna(view, QString::fromLatin1(nomeView), c, i++);
    grade->SetView(view);
    return view;
}

GrupoTitulos grupoTitulos(QWidget* paineis, QObject* dono, int largura, TDataSource* titulos,
                          const std::vector<ColunaDef>& colunas, const std::vector<const char*>& ocultas)
{
    GrupoTitulos g;
    g.grupo = grupo(paineis, "grpTituloPagar", QStringLiteral("Títulos a Pagar"));
    g.grupo->SetAlign(alLeft);
    g.grupo->SetWidth(largura);
    g.botoes = componente<TPanel>(g.grupo, "pTituloPagar");
    g.botoes->SetAlign(alTop);
    g.botoes->SetHeight(30);
    g.botoes->SetBevelOuter(bvNone);
    g.inserir = componente<TSpeedButton>(g.botoes, "sbInserirTitulo");
    g.inserir->SetCaption(QStringLiteral("Inclui Titulo"));
    g.inserir->SetBounds(4, 3, 100, 24);
    g.excluir = componente<TSpeedButton>(g.botoes, "sbExcluirTitulo");
    g.excluir->SetCaption(QStringLiteral("Exclui Titulo"));
    g.excluir->SetBounds(108, 3, 100, 24);
    g.grade = componente<TcxGrid>(g.grupo, "cxGrid2");
    g.grade->SetAlign(alClient);
    g.visao = criaGrade(g.grade, dono, "cxGrid2DBTableView1", titulos, colunas);
    for (const char* oculta : ocultas)
        g.visao->GetColumnByFieldName(QString::fromLatin1(oculta))->SetVisible(false);
    g.visao->SetShowFooter(true);
    g.visao->GetColumnByFieldName(QStringLiteral("Valor"))->SetFooterSummary(skSum, QStringLiteral("###,###,###,##0.00"));
    g.grupo->AlignControls();
    return g;
}

} // namespace korvel::xml_import::comum
