/*
 * Prints an invoice on a character grid and supplies the SQL, the text formats and the print mark
 * that go with it. AbreConsulta runs the SQL of the builders, and the Imprime functions read the
 * resulting rows and place each text by line and column. TDocumento::Fecha sends the form out; a
 * document left unclosed is aborted by its destructor. The mark is written either at once by
 * MarcaImpressa or held open by TMarcaPendente until Confirma. Both get their connection from
 * ConexaoDaImpressao, so work pending on the shared connection is not committed with the mark.
 */
#include "printing/quadro_matricial.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <QUuid>
#include <cmath>

namespace U_Impressao_Matricial::quadro {

using namespace korvel;

void ConfiguraPagina(TRDprint* printer, const TPagina& p)
{
    printer->FonteTamanhoPadrao = p.Fonte;
    printer->TamanhoQteColunas = p.Colunas;
    printer->TamanhoQteLinhas = p.Linhas;
    printer->TamanhoQteLPP = p.LPP;
    printer->UsaGerenciadorImpr = p.Gerenciador;
}

// An unused position prints nothing, which lets layouts with fewer boxes share the same code. The
// text is worked out by the caller before this test, so its field must exist even for an unused
// position.
void imp(TRDprint* p, const Pos& pos, const QString& texto)
{
    if (pos.usado())
        p->Imp(pos.l, pos.c, texto);
}

// The fields passed through imp are read even where the layout has no place for them, so cab must
// supply them all; only PLACA_CAMINHAO is read on demand.
void ImprimeTotais(TRDprint* p, TQuery& cab, const TQuadroTotais& l)
{
    auto campo = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome)); };
    auto texto = [&](const char* nome) { return campo(nome)->AsString(); };
    auto valor = [&](const char* nome) { return campo(nome)->AsFloat(); };
    imp(p, l.baseIcms, Dinheiro(valor("BASE_CALCULO_ICMS")));
    imp(p, l.valorIcms, Dinheiro(valor("VALOR_ICMS")));
    // Fixed text with no field behind it: the four zero boxes print 0,00 whatever the invoice
    // holds.
    imp(p, l.zero1, QStringLiteral("0,00"));
    imp(p, l.zero2, QStringLiteral("0,00"));
    imp(p, l.totalProdutos, DinheiroAlinhado(valor("TOTAL_PRODUTOS")));
    imp(p, l.frete, Dinheiro(valor("FRETE")));
    imp(p, l.zero3, QStringLiteral("0,00"));
    imp(p, l.zero4, QStringLiteral("0,00"));
    imp(p, l.valorIpi, Dinheiro(valor("VALOR_IPI")));
    imp(p, l.valorTotal, DinheiroAlinhado(valor("VALOR_TOTAL")));
    imp(p, l.transportadora, texto("RAZAO_SOCIAL_TRANSPORTADORA"));
    imp(p, l.tipoFrete, texto("TIPO_FRETE"));
    if (l.placa.usado())
        p->ImpF(l.placa.l, l.placa.c, texto("PLACA_CAMINHAO"), {korvel::dotmatrix::comp12});
    imp(p, l.cgcTransportadora, MascaraCGC(texto("CGC_TRANSPORTADORA")));
    imp(p, l.enderecoTransportadora, texto("ENDERECO_TRANSPORTADORA"));
    imp(p, l.cidadeTransportadora, texto("CIDADE_TRANSPORTADORA"));
    imp(p, l.ufTransportadora, texto("UF_TRANSPORTADORA"));
    imp(p, l.ieTransportadora, texto("IE_TRANSPORTADORA"));
    imp(p, l.volumes, texto("QUANTIDADE_VOLUMES"));
    imp(p, l.especie, texto("ESPECIE_VOLUMES"));
    imp(p, l.pesoBruto, DinheiroAlinhado(valor("PESO_BRUTO")));
    imp(p, l.pesoLiquido, DinheiroAlinhado(valor("PESO_LIQUIDO")));
}

void ImprimeCabecalho(TRDprint* p, TQuery& cab, const TQuadroCabecalho& l)
{
    // A field is read only where the layout prints it: the supplier-register header has no time.
    auto texto = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsString(); };
    // valor is a function, not a text: passing the text itself would read the field before usado()
    // is tested.
    auto poe = [&](const Pos& pos, const auto& valor) {
        if (pos.usado())
            p->Imp(pos.l, pos.c, valor());
    };
    if (l.numero.usado())
        p->ImpF(l.numero.l, l.numero.c, NumeroNota(cab.FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsFloat()),
                {korvel::dotmatrix::expandido});
    poe(l.xx, [] { return QStringLiteral("XX"); });
    poe(l.natDescricao, [&] { return texto("DESCRICAO_NATUREZA_OPERACAO").left(40); });
    poe(l.natCodigo, [&] { return texto("CODIGO_NATUREZA_OPERACAO"); });
    poe(l.razao, [&] { return texto("RAZAO_SOCIAL_FORNECEDOR"); });
    poe(l.cgc, [&] { return MascaraCGC(texto("CGC_FORNECEDOR")); });
    poe(l.emissao, [&] { return texto("DATA_EMISSAO"); });
    poe(l.endereco, [&] { return texto("ENDERECO_FORNECEDOR"); });
    poe(l.bairro, [&] { return texto("BAIRRO_FORNECEDOR"); });
    poe(l.cep, [&] { return texto("CEP_FORNECEDOR"); });
    poe(l.entrada, [&] { return texto("DATA_ENTRADA"); });
    poe(l.cidade, [&] { return texto("CIDADE_FORNECEDOR"); });
    poe(l.fone, [&] { return texto("FONE_FORNECEDOR"); });
    poe(l.uf, [&] { return texto("UF_FORNECEDOR"); });
    poe(l.ie, [&] { return texto("IE_FORNECEDOR"); });
    poe(l.hora, [&] { return texto("HORA_ENTRADA"); });
}

// Quantity, unit price, total and rate print only when above zero, so a zero or negative value
// leaves its column blank. The columns are used without a usado() test, so the layout must define
// all seven.
void ImprimeItem(TRDprint* p, int linha, TQuery& itens, const TColunasItem& c)
{
    auto item = [&](const char* nome) { return itens.FieldByName(QString::fromLatin1(nome)); };
    p->Imp(linha, c.codigo, item("CODIGO_MATERIAL")->AsString());
    p->Imp(linha, c.descricao, item("DESCRICAO")->AsString().left(40));
    p->Imp(linha, c.unidade, item("UNIDADE_ENTRADA")->AsString());
    if (item("QUANTIDADE_UND")->AsFloat() > 0)
        p->Imp(linha, c.quantidade, Quantidade(item("QUANTIDADE_UND")->AsFloat()));
    if (item("VALOR_UNITARIO")->AsFloat() > 0)
        p->Imp(linha, c.unitario, DinheiroAlinhado(item("VALOR_UNITARIO")->AsFloat()));
    if (item("VALOR_TOTAL")->AsFloat() > 0)
        p->Imp(linha, c.total, DinheiroAlinhado(item("VALOR_TOTAL")->AsFloat()));
    if (item("ALIQUOTA_ICMS")->AsFloat() > 0)
        p->Imp(linha, c.icms, Aliquota(item("ALIQUOTA_ICMS")->AsFloat()));
}

// Does not return: Abort raises once the message is closed, which ends the printing that called it
// and lets a TDocumento on the way abort its unfinished form.
void limiteExcedido()
{
    korvel::ui::MessageDlg(QStringLiteral("A nota possui mais itens que o permitido!"), korvel::ui::mtInformation, {korvel::ui::mbOK});
    Abort();
}

// The columns are aliased to the names the Imprime functions read. Company, category, client and
// entity are inner joins, so a missing one gives no row, the case NotaSemCabecalho explains. Rural
// property, postal code, city, carrier and nature of operation are outer joins and may be absent.
// SQLCabecalhoFornecedor finds some of these lines by their text, so rewording them affects that
// query too.
QStringList SQLCabecalho(const QString& tag)
{
    // Where the invoice has a rural property, its registration, address, district and postal code
    // take precedence, each falling back to the entity's through NVL; city and state are reached
    // through the property's postal code. A carrier named PROPRIO gives TIPO_FRETE 1, another or
    // none gives 2, and without a carrier the name reads 'O Mesmo'. TRANSLATE strips dots, dashes
    // and slashes from the tax number, so MascaraCGC can put in its own.
    return {
        QStringLiteral("SELECT %1 NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA,").arg(tag),
        QStringLiteral("       NOTA_ENTRADA.NOTA_ENTRADA,"),
        QStringLiteral("       NOTA_ENTRADA.CODIGO_FORNECEDOR,"),
        QStringLiteral("       NOTA_ENTRADA.CODIGO_EMPRESA,"),
        QStringLiteral("       NOTA_ENTRADA.ESPECIE,"),
        QStringLiteral("       NOTA_ENTRADA.SERIE,"),
        QStringLiteral("       TO_CHAR(NOTA_ENTRADA.DATA_EMISSAO,'DD/MM/YYYY') DATA_EMISSAO,"),
        QStringLiteral("       TO_CHAR(NOTA_ENTRADA.DATA_ENTRADA,'DD/MM/YYYY') DATA_ENTRADA,"),
        QStringLiteral("       TO_CHAR(SYSDATE,'HH24:MI:SS') HORA_ENTRADA,"),
        QStringLiteral("       NOTA_ENTRADA.TOTAL_PRODUTOS,"),
        QStringLiteral("       NOTA_ENTRADA.VALOR_TOTAL,"),
        QStringLiteral("       NOTA_ENTRADA.FRETE,"),
        QStringLiteral("       NOTA_ENTRADA.OBSERVACOES,"),
        QStringLiteral("       NOTA_ENTRADA.DESPESAS_ACESSORIAS,"),
        QStringLiteral("       NOTA_ENTRADA.USO_INTERNO,"),
        QStringLiteral("       NOTA_ENTRADA.DESCONTOS DESCONTO,"),
        QStringLiteral("       E.TIPO_ENTIDADE TIPO_PESSOA,"),
        QStringLiteral("       E.ID_ENTIDADE,"),
        QStringLiteral("       TO_CHAR(E.CODIGO_ENTIDADE, '00000000') ||' - '|| E.NOME RAZAO_SOCIAL_FORNECEDOR,"),
        QStringLiteral("       TRANSLATE(E.CPF_CNPJ,'0123456789.-/','0123456789') CGC_FORNECEDOR,"),
        QStringLiteral("       NVL(PR.INSCRICAO_PRODUTOR, E.RG_INSCRICAO) IE_FORNECEDOR,"),
        QStringLiteral("       NVL(PR.DESCRICAO, E.ENDERECO ||' '|| E.NUMERO) ENDERECO_FORNECEDOR,"),
        QStringLiteral("       NVL(PR.BAIRRO, E.BAIRRO) BAIRRO_FORNECEDOR,"),
        QStringLiteral("       NVL(C.DESCRICAO, E.CIDADE) CIDADE_FORNECEDOR,"),
        QStringLiteral("       NVL(PR.CEP, E.CEP) CEP_FORNECEDOR,"),
        QStringLiteral("       E.FONE FONE_FORNECEDOR,"),
        QStringLiteral("       NVL(C.UF, E.UF) UF_FORNECEDOR,"),
        QStringLiteral("       E.REGIME_ESPECIAL,"),
        QStringLiteral("       EMPRESA.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,"),
        QStringLiteral("       SUBSTR(CATEGORIA_NOTA_ENTRADA.DESCRICAO,0,40) NOME_CATEGORIA,"),
        QStringLiteral("       CATEGORIA_NOTA_ENTRADA.FRETE EH_FRETE,"),
        QStringLiteral("       DECODE(TRANSPORTADORA.RAZAO_SOCIAL,NULL,'O Mesmo', TRANSPORTADORA.RAZAO_SOCIAL) RAZAO_SOCIAL_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.CGC CGC_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.INSCRICAO_ESTADUAL IE_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.ENDERECO ||' '||TRANSPORTADORA.NUMERO ENDERECO_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.BAIRRO BAIRRO_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.CIDADE CIDADE_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.UF UF_TRANSPORTADORA,"),
        QStringLiteral("       (SELECT SUM(IE.QUANTIDADE_UND) FROM KORVEL_MAT.ITEM_ENTRADA IE"),
        QStringLiteral("         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,"),
        QStringLiteral("       NVL(TRANSPORTADORA.PLACA_VEICULO, NVL(NOTA_ENTRADA.PLACA_VEICULO, 'DVS')) PLACA_CAMINHAO,"),
        QStringLiteral("       NOTA_ENTRADA.ESPECIE_VOLUMES,"),
        QStringLiteral("       NOTA_ENTRADA.PESO_BRUTO,"),
        QStringLiteral("       NOTA_ENTRADA.PESO_LIQUIDO,"),
        QStringLiteral("       DECODE(TRANSPORTADORA.RAZAO_SOCIAL,'PROPRIO', 1, 2) TIPO_FRETE,"),
        QStringLiteral("       KORVEL_MAT.F_NATUREZA_OPERACAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,"),
        QStringLiteral("       NATUREZA_OPERACAO.NOME DESCRICAO_NATUREZA_OPERACAO,"),
        QStringLiteral("       KORVEL_MAT.F_BASE_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) BASE_CALCULO_ICMS,"),
        QStringLiteral("       KORVEL_MAT.F_VALOR_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_ICMS,"),
        QStringLiteral("       KORVEL_MAT.F_VALOR_IPI(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_IPI"),
        QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA,"),
        QStringLiteral("       KORVEL_FIS.EMPRESA,"),
        QStringLiteral("       KORVEL_MAT.CATEGORIA_NOTA_ENTRADA,"),
        QStringLiteral("       KORVEL_FIN.CLIENTE CL,"),
        QStringLiteral("       KORVEL_VEN.ENTIDADE E,"),
        QStringLiteral("       KORVEL_PEC.PROPRIEDADE_RURAL PR,"),
        QStringLiteral("       KORVEL_FIN.CEP,"),
        QStringLiteral("       KORVEL_FIN.CIDADE C,"),
        QStringLiteral("       KORVEL_VEN.TRANSPORTADORA,"),
        QStringLiteral("       KORVEL_MAT.NATUREZA_OPERACAO"),
        QStringLiteral(" WHERE NOTA_ENTRADA.CODIGO_EMPRESA = EMPRESA.CODIGO_EMPRESA"),
        QStringLiteral("   AND NOTA_ENTRADA.SEQUENCIAL_CATEGORIA_ENTRADA = CATEGORIA_NOTA_ENTRADA.SEQUENCIAL_CATEGORIA_ENTRADA"),
        QStringLiteral("   AND NOTA_ENTRADA.CODIGO_CLIENTE = CL.CODIGO_CLIENTE"),
        QStringLiteral("   AND CL.ID_ENTIDADE = E.ID_ENTIDADE"),
        QStringLiteral("   AND NOTA_ENTRADA.ID_PROPRIEDADE_RURAL = PR.ID_PROPRIEDADE_RURAL(+)"),
        QStringLiteral("   AND PR.CEP = CEP.CEP(+)"),
        QStringLiteral("   AND CEP.CODIGO_CIDADE = C.ID_CIDADE(+)"),
        QStringLiteral("   AND NOTA_ENTRADA.SEQUENCIAL_TRANSPORTADORA = TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA(+)"),
        QStringLiteral("   AND KORVEL_MAT.NATUREZA_DEVOLUCAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) = NATUREZA_OPERACAO.CODIGO_NATUREZA_OPERACAO(+)"),
        QStringLiteral("   AND NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
    };
}

// Derives the supplier variant from SQLCabecalho by replacing the client table and its two joins
// with FORNECEDOR F, so both headers keep the same column names except HORA_ENTRADA, which is
// dropped. The lines are matched by text: one reworded in SQLCabecalho would pass through
// unreplaced and leave a reference to CL in the query.
QStringList SQLCabecalhoFornecedor(const QString& tag)
{
    QStringList sql;
    for (const QString& linha : SQLCabecalho(tag)) {
        if (linha.contains(QLatin1String("HORA_ENTRADA")))
            continue;
        if (linha.trimmed() == QLatin1String("KORVEL_FIN.CLIENTE CL,"))
            sql << QStringLiteral("       KORVEL_MAT.FORNECEDOR F,");
        else if (linha.contains(QLatin1String("NOTA_ENTRADA.CODIGO_CLIENTE = CL.CODIGO_CLIENTE")))
            sql << QStringLiteral("   AND NOTA_ENTRADA.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR");
        else if (linha.contains(QLatin1String("CL.ID_ENTIDADE = E.ID_ENTIDADE")))
            sql << QStringLiteral("   AND F.ID_ENTIDADE = E.ID_ENTIDADE");
        else
            sql << linha;
    }
    // With an empty tag the template leaves two blanks after SELECT; this writes the line with
    // one. It relies on the SELECT line being first in the list.
    if (tag.isEmpty())
        sql[0] = QStringLiteral("SELECT NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA,");
    return sql;
}

// Material is an inner join, so an item without a registered material is not listed; the fiscal
// classification may be missing. An item's own DETALHES, when filled, replaces the material's
// name, but the order is still by that name.
QStringList SQLItens(const QString& tag, bool quantidadeItens)
{
    QStringList sql = {
        QStringLiteral("SELECT %1 I.QUANTIDADE_UND,").arg(tag),
        QStringLiteral("       I.UNIDADE_ENTRADA,"),
        QStringLiteral("       I.VALOR_UNITARIO_ITEM VALOR_UNITARIO,"),
        QStringLiteral("       I.VALOR_TOTAL,"),
        QStringLiteral("       M.CODIGO_MATERIAL,"),
        QStringLiteral("       DECODE(I.DETALHES,NULL,M.NOME,I.DETALHES) DESCRICAO,"),
        QStringLiteral("       C.CODIGO_NCM,"),
        QStringLiteral("       I.CODIGO_SITUACAO_TRIBUTARIA,"),
        QStringLiteral("       0 DESCONTO,"),
    };
    // COUNT(1) OVER() puts the total number of rows on each row, so with 3 items each shows
    // QTD_ITENS 3 and the total is known from the first row. Without it the rate is the last
    // column and must not end in a comma.
    if (quantidadeItens) {
        sql << QStringLiteral("       I.ICMS ALIQUOTA_ICMS,");
        sql << QStringLiteral("       COUNT(1) OVER() QTD_ITENS");
    } else {
        sql << QStringLiteral("       I.ICMS ALIQUOTA_ICMS");
    }
    sql << QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I,")
        << QStringLiteral("       KORVEL_MAT.MATERIAL M,")
        << QStringLiteral("       KORVEL_FIS.CLASSIFICACAO_FISCAL C")
        << QStringLiteral(" WHERE I.CODIGO_MATERIAL = M.CODIGO_MATERIAL")
        << QStringLiteral("   AND M.ID_CLASSIFICACAO_FISCAL = C.ID_CLASSIFICACAO_FISCAL(+)")
        << QStringLiteral("   AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")
        << QStringLiteral(" ORDER BY M.NOME");
    return sql;
}

// Lists the payable titles of the invoice, only those whose kind has the code 'TIT'.
QStringList SQLDuplicatas(const QString& tag)
{
    return {
        tag.isEmpty() ? QStringLiteral("SELECT TITULO_PAGAR.NUMERO_TITULO,")
                      : QStringLiteral("SELECT %1 TITULO_PAGAR.NUMERO_TITULO,").arg(tag),
        QStringLiteral("       TO_CHAR(TITULO_PAGAR.DATA_VENCIMENTO, 'DD/MM/YYYY') DATA_VENCIMENTO,"),
        QStringLiteral("       TITULO_PAGAR.VALOR"),
        QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR,"),
        QStringLiteral("       KORVEL_MAT.NOTA_ENTRADA,"),
        QStringLiteral("       KORVEL_FIN.ESPECIE_TITULO"),
        QStringLiteral(" WHERE TITULO_PAGAR.SEQUENCIAL_NOTA_ENTRADA = NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("   AND TITULO_PAGAR.SEQUENCIAL_ESPECIE_TITULO = ESPECIE_TITULO.SEQUENCIAL_ESPECIE_TITULO"),
        QStringLiteral("   AND ESPECIE_TITULO.CODIGO_ESPECIE = 'TIT'"),
        QStringLiteral("   AND NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
    };
}

// sql must contain the parameter :SEQUENCIAL_NOTA_ENTRADA, as the builders above do. The query
// comes back open and on its first row, or empty when nothing matches, which the caller has to
// test. The returned pointer owns the query and should be let go before owner is destroyed, as a
// Qt parent deletes its children itself.
std::unique_ptr<TQuery> AbreConsulta(QObject* owner, const QStringList& sql, double chave)
{
    auto q = std::make_unique<TQuery>(owner);
    q->SetDatabaseName(kDataBase);
    for (const QString& linha : sql)
        q->SQL().Add(linha);
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(chave);
    q->Open();
    q->First();
    return q;
}

// primeiraLinha is the whole SELECT line and must yield a column codigo_empresa. A key without an
// invoice gives a null Variant, not an error.
Variant EmpresaDaNota(double chave, const QString& primeiraLinha)
{
    TQuery q;
    q.SetDatabaseName(kDataBase);
    q.SQL().Add(primeiraLinha);
    q.SQL().Add(QStringLiteral("FROM korvel_mat.nota_entrada"));
    q.SQL().Add(QStringLiteral("WHERE sequencial_nota_entrada = :nota_entrada"));
    q.ParamByName(QStringLiteral("nota_entrada"))->SetAsFloat(chave);
    q.Open();
    return q.IsEmpty() ? Variant() : q.FieldByName(QStringLiteral("codigo_empresa"))->Value();
}

namespace {

// linhaUpdate is the UPDATE line with its table and must stop before SET, which is added here. The
// block commits by itself, and a COMMIT ends whatever transaction its connection has open, so
// banco must name a connection without pending work.
void executaMarca(const QString& banco, double chave, const QString& linhaUpdate)
{
    TQuery q;
    q.SetDatabaseName(banco);
    q.SQL().Add(QStringLiteral("BEGIN"));
    q.SQL().Add(linhaUpdate);
    q.SQL().Add(QStringLiteral("SET USO_INTERNO = 'I'"));
    q.SQL().Add(QStringLiteral("WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA;"));
    q.SQL().Add(QStringLiteral("COMMIT;"));
    q.SQL().Add(QStringLiteral("END;"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(chave);
    q.ExecSQL();
}

} // namespace

// Returns the shared connection when it has no transaction open, and otherwise a new one with the
// same parameters, held by propria. In that case the result is valid only as long as propria
// lives. An empty propria tells the caller that the connection is not its own to close.
TDatabase* ConexaoDaImpressao(const QString& prefixo, std::unique_ptr<TDatabase>& propria)
{
    TDatabase* principal = TDatabase::FindDatabase(kDataBase);
    if (!principal)
        throw EDatabaseError(QStringLiteral("Data_Base: conexão não encontrada"));
    if (!principal->Connected() || !principal->InTransaction())
        return principal;
    // Another form's changes are pending on the shared connection: a connection of its own.
    propria = std::make_unique<TDatabase>();
    // A name of its own for each connection, since queries find theirs by name; Id128 gives 32 hex
    // digits without braces or dashes.
    propria->SetDatabaseName(prefixo + QUuid::createUuid().toString(QUuid::Id128));
    propria->SetParams(principal->Params());
    propria->Open();
    return propria.get();
}

// Marks the invoice and commits at once; unlike TMarcaPendente it offers no undo after it returns.
void MarcaImpressa(double chave, const QString& linhaUpdate)
{
    // On the shared connection the block's COMMIT ends the mark's own transaction only.
    std::unique_ptr<TDatabase> propria;
    TDatabase* db = ConexaoDaImpressao(QStringLiteral("Data_Base_Marca_"), propria);
    try {
        executaMarca(db->DatabaseName(), chave, linhaUpdate);
    } catch (...) {
        if (propria)
            propria->Close();
        throw;
    }
    if (propria)
        propria->Close();
}

// Writes the mark but leaves it uncommitted: the row is updated inside a transaction that Confirma
// commits and the destructor otherwise rolls back. The WHERE line has no semicolon, unlike in
// executaMarca, since this is a single statement and not a block.
TMarcaPendente::TMarcaPendente(double chave, const QString& linhaUpdate)
{
    db_ = ConexaoDaImpressao(QStringLiteral("Data_Base_Marca_"), propria_);
    db_->StartTransaction();
    pendente_ = true;
    try {
        TQuery q;
        q.SetDatabaseName(db_->DatabaseName());
        q.SQL().Add(linhaUpdate);
        q.SQL().Add(QStringLiteral("SET USO_INTERNO = 'I'"));
        q.SQL().Add(QStringLiteral("WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
        q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(chave);
        q.ExecSQL();
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the rollback is
        // done here.
        desfaz();
        throw;
    }
}

TMarcaPendente::~TMarcaPendente() { desfaz(); }

// Rolls back if still pending, then closes an own connection; after Confirma only the closing is
// left to do. Errors are swallowed because it runs in the destructor, possibly while another
// exception is under way, where a second one would end the program.
void TMarcaPendente::desfaz() noexcept
{
    if (pendente_) {
        pendente_ = false;
        try {
            if (db_->InTransaction())
                db_->Rollback();
        } catch (...) {
        }
    }
    // Comes after the rollback, since db_ can point to this same connection.
    if (propria_) {
        try {
            propria_->Close();
        } catch (...) {
        }
        propria_.reset();
    }
}

void TMarcaPendente::Confirma()
{
    if (!pendente_)
        return;
    // Commit comes before the flag is cleared: if it throws, pendente_ stays true and the
    // destructor still tries the rollback.
    db_->Commit();
    pendente_ = false;
}

// Ends in an exception on each path, with a message that tells which inner join of the client
// header failed. With client 15 and company 3 both unregistered the reasons read "o cliente 15 não
// está cadastrado; a empresa 3 não está cadastrada".
void NotaSemCabecalho(double chave)
{
    TQuery q;
    q.SetDatabaseName(kDataBase);
    // Scalar subqueries count the related rows, so the invoice itself still comes back when its
    // client, company or category is missing; an inner join would lose it.
    q.SQL().Add(QStringLiteral("SELECT N.NOTA_ENTRADA, N.CODIGO_CLIENTE, N.CODIGO_EMPRESA, N.SEQUENCIAL_CATEGORIA_ENTRADA,"));
    q.SQL().Add(QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIN.CLIENTE CL WHERE CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE) TEM_CLIENTE,"));
    q.SQL().Add(QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIN.CLIENTE CL, KORVEL_VEN.ENTIDADE E"));
    q.SQL().Add(QStringLiteral("         WHERE CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE AND E.ID_ENTIDADE = CL.ID_ENTIDADE) TEM_ENTIDADE,"));
    q.SQL().Add(QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA EM WHERE EM.CODIGO_EMPRESA = N.CODIGO_EMPRESA) TEM_EMPRESA,"));
    q.SQL().Add(QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CA"));
    q.SQL().Add(QStringLiteral("         WHERE CA.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA) TEM_CATEGORIA"));
    q.SQL().Add(QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N"));
    q.SQL().Add(QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(chave);
    q.Open();
    // Turned into an integer first: passed to arg as a double, 1234567 would show as 1.23457e+06.
    const QString chaveTexto = QString::number(qint64(std::llround(chave)));
    if (q.IsEmpty())
        throw Exception(QStringLiteral("Nota de entrada %1 não encontrada para impressão.").arg(chaveTexto));
    auto campo = [&](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)); };
    QStringList faltas;
    // Only the first client problem is named, from absent code to missing record to missing
    // entity, because without a client the entity count is zero as well.
    if (campo("CODIGO_CLIENTE")->IsNull())
        faltas << QStringLiteral("o cliente não foi informado");
    else if (campo("TEM_CLIENTE")->AsInteger() == 0)
        faltas << QStringLiteral("o cliente %1 não está cadastrado").arg(campo("CODIGO_CLIENTE")->AsString());
    else if (campo("TEM_ENTIDADE")->AsInteger() == 0)
        faltas << QStringLiteral("a entidade do cliente %1 não está cadastrada").arg(campo("CODIGO_CLIENTE")->AsString());
    if (campo("TEM_EMPRESA")->AsInteger() == 0)
        faltas << QStringLiteral("a empresa %1 não está cadastrada").arg(campo("CODIGO_EMPRESA")->AsString());
    if (campo("SEQUENCIAL_CATEGORIA_ENTRADA")->IsNull())
        faltas << QStringLiteral("a categoria não foi informada");
    else if (campo("TEM_CATEGORIA")->AsInteger() == 0)
        faltas << QStringLiteral("a categoria %1 não está cadastrada").arg(campo("SEQUENCIAL_CATEGORIA_ENTRADA")->AsString());
    if (faltas.isEmpty())
        faltas << QStringLiteral("seus dados não foram encontrados");
    throw Exception(QStringLiteral("A nota de entrada %1 não pode ser impressa: %2.")
                        .arg(campo("NOTA_ENTRADA")->IsNull() ? chaveTexto : campo("NOTA_ENTRADA")->AsString(),
                             faltas.join(QStringLiteral("; "))));
}

// The same diagnosis for the supplier header. One count covers supplier and entity together, so
// the message names either; a null category counts as zero and is reported as not registered.
void NotaSemCabecalhoFornecedor(double chave)
{
    TQuery q;
    q.SetDatabaseName(kDataBase);
    q.SQL().Add(QStringLiteral("SELECT N.NOTA_ENTRADA, N.CODIGO_FORNECEDOR, N.CODIGO_EMPRESA, N.SEQUENCIAL_CATEGORIA_ENTRADA,"));
    q.SQL().Add(QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.ENTIDADE E"));
    q.SQL().Add(QStringLiteral("         WHERE F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR AND E.ID_ENTIDADE = F.ID_ENTIDADE) TEM_FORNECEDOR,"));
    q.SQL().Add(QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA EM WHERE EM.CODIGO_EMPRESA = N.CODIGO_EMPRESA) TEM_EMPRESA,"));
    q.SQL().Add(QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CA"));
    q.SQL().Add(QStringLiteral("         WHERE CA.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA) TEM_CATEGORIA"));
    q.SQL().Add(QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N"));
    q.SQL().Add(QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(chave);
    q.Open();
    const QString chaveTexto = QString::number(qint64(std::llround(chave)));
    if (q.IsEmpty())
        throw Exception(QStringLiteral("Nota de entrada %1 não encontrada para impressão.").arg(chaveTexto));
    auto campo = [&](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)); };
    QStringList faltas;
    if (campo("TEM_FORNECEDOR")->AsInteger() == 0)
        faltas << QStringLiteral("o fornecedor %1 ou sua entidade não está cadastrado").arg(campo("CODIGO_FORNECEDOR")->AsString());
    if (campo("TEM_EMPRESA")->AsInteger() == 0)
        faltas << QStringLiteral("a empresa %1 não está cadastrada").arg(campo("CODIGO_EMPRESA")->AsString());
    if (campo("TEM_CATEGORIA")->AsInteger() == 0)
        faltas << QStringLiteral("a categoria não está cadastrada");
    if (faltas.isEmpty())
        faltas << QStringLiteral("seus dados não foram encontrados");
    throw Exception(QStringLiteral("A nota de entrada %1 não pode ser impressa: %2.")
                        .arg(campo("NOTA_ENTRADA")->IsNull() ? chaveTexto : campo("NOTA_ENTRADA")->AsString(),
                             faltas.join(QStringLiteral("; "))));
}

// Pads with zeros to six digits, so 123 gives 000123; a longer number keeps all its digits.
QString NumeroNota(double v) { return FormatFloat(QStringLiteral("000000"), v); }
QString Dinheiro(double v) { return FormatFloat(QStringLiteral("###,###,##0.00"), v); }
QString DinheiroAlinhado(double v) { return U_Utilitarios_Texto::PreencheEspacosEsquerda(Dinheiro(v), 10); }
// At least three integer digits and up to three decimals, without trailing zeros: 2.5 starts with
// 002 and shows one decimal.
QString Quantidade(double v) { return FormatFloat(QStringLiteral("00#.###"), v); }
QString Aliquota(double v) { return FormatFloat(QStringLiteral("#0.0"), v); }

// Expects bare digits and chooses the mask by length: above 11 characters the company form,
// 12345678901234 giving 12.345.678/9012-34, otherwise the personal form, 12345678901 giving
// 123.456.789-01.
QString MascaraCGC(const QString& s)
{
    if (s.size() > 11)
        return s.mid(0, 2) + QLatin1Char('.') + s.mid(2, 3) + QLatin1Char('.') + s.mid(5, 3) + QLatin1Char('/') +
               s.mid(8, 4) + QLatin1Char('-') + s.mid(12, 2);
    return s.mid(0, 3) + QLatin1Char('.') + s.mid(3, 3) + QLatin1Char('.') + s.mid(6, 3) + QLatin1Char('-') + s.mid(9, 2);
}

// A text at or over the width is returned uncut: "abc" in 5 gets two blanks in front, in 2 it
// stays "abc".
QString AlinhaDireita(const QString& texto, int largura)
{
    return texto.size() >= largura ? texto : QString(largura - texto.size(), QLatin1Char(' ')) + texto;
}

// Gives three pieces whatever the length: with a width of 40, a joined text of 100 characters
// splits into 40, 40 and 20. A short text leaves empty pieces at the end, and what lies beyond the
// third piece is dropped.
QStringList PedacosObservacao(const QString& observacoes, int largura)
{
    const QString texto = U_Rotinas_BD::JuntaLinhas(observacoes);
    QStringList pedacos;
    for (int i = 0; i < 3; ++i)
        pedacos << texto.mid(i * largura, largura);
    return pedacos;
}

// Covers the ways out without Fecha, such as an exception or Abort while the form is being
// printed: a printer still open is aborted. After Fecha has reached its closing step this does
// nothing.
TDocumento::~TDocumento()
{
    if (!fechado_ && printer_->Aberto())
        printer_->Abortar();
}

bool TDocumento::Fecha()
{
    // Tag 0 means the printer has not been asked for yet; the first close shows Setup and sets 1,
    // so later documents on the same TRDprint go out without asking.
    const bool perguntou = printer_->Tag == 0;
    if (perguntou) {
        printer_->Setup();
        printer_->Tag = 1;
    }
    // Set before Fechar, so that when it throws the destructor does not abort the form as well. It
    // comes after Setup, so a failure there still leaves the abort to the destructor.
    fechado_ = true;
    try {
        return printer_->Fechar();
    } catch (...) {
        // The printer chosen did not take the form: the next print asks for one again.
        if (perguntou)
            printer_->Tag = 0;
        throw;
    }
}

} // namespace U_Impressao_Matricial::quadro
