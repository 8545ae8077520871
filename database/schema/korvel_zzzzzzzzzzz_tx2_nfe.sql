-- The NF-e as the manager's request block writes it: what an issued invoice holds of its header,
-- totals, transport and payment, what its items hold of their goods and taxes, the import
-- declaration of an item, the documents an NF-e refers to, its export and taxpayer observations,
-- the technical responsible of the company, the order categories' intermediaries, the card
-- acquirers and the dates from which the tax authority's technical notes are in force.

ALTER TABLE KORVEL_NFE.NOTA_FISCAL ADD (
  CODIGO_CLIENTE              NUMBER(10),
  NATUREZA_OPERACAO           VARCHAR2(60),
  INDICADOR_PAGAMENTO         NUMBER(1),
  FINALIDADE_EMISSAO          NUMBER(1) DEFAULT 1,
  CONSUMIDOR_FINAL            NUMBER(1) DEFAULT 0,
  INDICADOR_INTERMEDIADOR     NUMBER(1),
  BASE_ICMS                   NUMBER(15,2),
  VALOR_ICMS                  NUMBER(15,2),
  VALOR_ICMS_DESONERADO       NUMBER(15,2),
  BASE_ICMS_ST                NUMBER(15,2),
  VALOR_ICMS_ST               NUMBER(15,2),
  VALOR_FCP_ST                NUMBER(15,2),
  VALOR_FCP_UF_DEST           NUMBER(15,2),
  VALOR_ICMS_UF_DEST          NUMBER(15,2),
  VALOR_ICMS_UF_REMET         NUMBER(15,2),
  VALOR_PRODUTOS              NUMBER(15,2),
  VALOR_FRETE                 NUMBER(15,2),
  VALOR_SEGURO                NUMBER(15,2),
  VALOR_DESCONTO              NUMBER(15,2),
  VALOR_II                    NUMBER(15,2),
  VALOR_IPI                   NUMBER(15,2),
  VALOR_PIS                   NUMBER(15,2),
  VALOR_COFINS                NUMBER(15,2),
  VALOR_OUTROS                NUMBER(15,2),
  VALOR_TRIBUTOS              NUMBER(15,2),
  MODALIDADE_FRETE            NUMBER(1),
  SEQUENCIAL_TRANSPORTADORA   NUMBER(10),
  PLACA_VEICULO               VARCHAR2(8),
  UF_VEICULO                  VARCHAR2(2),
  RNTC                        VARCHAR2(20),
  PLACA_REBOQUE               VARCHAR2(8),
  UF_REBOQUE                  VARCHAR2(2),
  ESPECIE_VOLUMES             VARCHAR2(60),
  MARCA_VOLUMES               VARCHAR2(60),
  INF_FISCO                   VARCHAR2(2000),
  INF_COMPLEMENTAR            VARCHAR2(4000),
  FORMA_PGTO_SEFAZ            VARCHAR2(2),
  DESC_MEIO_PAGAMENTO_SEFAZ   VARCHAR2(60),
  ID_ESPECIE_COBRANCA         NUMBER(10)
);

-- The goods and taxes of an NF-e item as the document states them.
ALTER TABLE KORVEL_NFE.ITEM_NOTA ADD (
  NUMERO_ITEM                 NUMBER(4),
  CODIGO_EAN                  VARCHAR2(14),
  NCM                         VARCHAR2(8),
  CEST                        VARCHAR2(7),
  CFOP                        VARCHAR2(4),
  VALOR_TOTAL                 NUMBER(15,2),
  VALOR_FRETE                 NUMBER(15,2),
  VALOR_SEGURO                NUMBER(15,2),
  VALOR_DESCONTO              NUMBER(15,2),
  VALOR_OUTROS                NUMBER(15,2),
  ORIGEM_MERCADORIA           NUMBER(1) DEFAULT 0,
  CST_ICMS                    VARCHAR2(3),
  MODALIDADE_BC_ICMS          NUMBER(1),
  BASE_ICMS                   NUMBER(15,2),
  ALIQUOTA_ICMS               NUMBER(7,4),
  VALOR_ICMS                  NUMBER(15,2),
  PERC_REDUCAO_BC_ICMS        NUMBER(7,4),
  MODALIDADE_BC_ICMS_ST       NUMBER(1),
  MVA_ICMS_ST                 NUMBER(7,4),
  BASE_ICMS_ST                NUMBER(15,2),
  ALIQUOTA_ICMS_ST            NUMBER(7,4),
  VALOR_ICMS_ST               NUMBER(15,2),
  CST_IPI                     VARCHAR2(2),
  ENQUADRAMENTO_IPI           VARCHAR2(3),
  BASE_IPI                    NUMBER(15,2),
  ALIQUOTA_IPI                NUMBER(7,4),
  VALOR_IPI                   NUMBER(15,2),
  BASE_II                     NUMBER(15,2),
  DESPESAS_ADUANEIRAS         NUMBER(15,2),
  VALOR_II                    NUMBER(15,2),
  VALOR_IOF                   NUMBER(15,2),
  CST_PIS                     VARCHAR2(2),
  BASE_PIS                    NUMBER(15,2),
  ALIQUOTA_PIS                NUMBER(7,4),
  VALOR_PIS                   NUMBER(15,2),
  CST_COFINS                  VARCHAR2(2),
  BASE_COFINS                 NUMBER(15,2),
  ALIQUOTA_COFINS             NUMBER(7,4),
  VALOR_COFINS                NUMBER(15,2),
  CODIGO_ANP                  VARCHAR2(9),
  DESCRICAO_ANP               VARCHAR2(95),
  UF_CONSUMO                  VARCHAR2(2),
  PERC_BIODIESEL              NUMBER(7,4),
  VALOR_TRIBUTOS              NUMBER(15,2),
  INFORMACAO_ADICIONAL        VARCHAR2(500),
  NUMERO_PEDIDO_CLIENTE       VARCHAR2(15),
  ITEM_PEDIDO_CLIENTE         NUMBER(6),
  SEQUENCIAL_ITEM_ENTRADA     NUMBER(12),
  CODIGO_CRED_PRESUMIDO       VARCHAR2(10),
  PERC_CRED_PRESUMIDO         NUMBER(9,4),
  VALOR_CRED_PRESUMIDO        NUMBER(15,2)
);

-- The import declaration of an imported item.
CREATE TABLE KORVEL_NFE.ITEM_NOTA_DI (
  ID_ITEM_NOTA           NUMBER(12) NOT NULL,
  NUMERO_DI              VARCHAR2(15),
  DATA_DI                DATE,
  LOCAL_DESEMBARACO      VARCHAR2(60),
  UF_DESEMBARACO         VARCHAR2(2),
  DATA_DESEMBARACO       DATE,
  VIA_TRANSPORTE         NUMBER(2),
  VALOR_AFRMM            NUMBER(15,2),
  TIPO_INTERMEDIO        NUMBER(1),
  CNPJ_ADQUIRENTE        VARCHAR2(14),
  UF_TERCEIRO            VARCHAR2(2),
  CODIGO_EXPORTADOR      VARCHAR2(60),
  CONSTRAINT PK_ITEM_NOTA_DI PRIMARY KEY (ID_ITEM_NOTA)
);

-- An import addition's drawback act.
ALTER TABLE KORVEL_MAT.ITEM_ENTRADA_ADICAO ADD (NUMERO_DRAWBACK VARCHAR2(20));

-- The documents an NF-e refers to, by kind: 1 complemented by an entry, 2 indirect export,
-- 3 returned, 4 related entry, 5 related exit, 6 fiscal-printer coupon, 7 sales-point coupon,
-- 8 producer invoice, 9 return of an indirect export. VERSAO 2 is a document of the old layout.
CREATE TABLE KORVEL_NFE.NOTA_FISCAL_REFERENCIA (
  ID_NOTA_FISCAL_REFERENCIA  NUMBER(12) NOT NULL,
  ID_NOTA_FISCAL             NUMBER(12) NOT NULL,
  TIPO_REFERENCIA            NUMBER(1) NOT NULL,
  VERSAO                     NUMBER(1),
  CHAVE_ACESSO               VARCHAR2(44),
  UF                         VARCHAR2(2),
  DATA_EMISSAO               DATE,
  CNPJ                       VARCHAR2(14),
  CPF                        VARCHAR2(11),
  INSCRICAO_ESTADUAL         VARCHAR2(20),
  MODELO                     VARCHAR2(2),
  SERIE                      VARCHAR2(3),
  NUMERO                     NUMBER(9),
  NUMERO_ECF                 NUMBER(3),
  NUMERO_COO                 NUMBER(6),
  CONSTRAINT PK_NOTA_FISCAL_REFERENCIA PRIMARY KEY (ID_NOTA_FISCAL_REFERENCIA)
);
CREATE INDEX KORVEL_NFE.IX_NOTA_FISCAL_REFERENCIA_NOTA ON KORVEL_NFE.NOTA_FISCAL_REFERENCIA (ID_NOTA_FISCAL, TIPO_REFERENCIA);

-- Where the goods of an export leave the country.
CREATE TABLE KORVEL_NFE.COMERCIO_EXTERIOR2 (
  ID_NOTA_FISCAL   NUMBER(12) NOT NULL,
  UF_EMBARQUE      VARCHAR2(2),
  LOCAL_EMBARQUE   VARCHAR2(60),
  CONSTRAINT PK_COMERCIO_EXTERIOR2 PRIMARY KEY (ID_NOTA_FISCAL)
);
CREATE VIEW KORVEL_NFE.VW_COMERCIO_EXTERIOR2 AS SELECT * FROM KORVEL_NFE.COMERCIO_EXTERIOR2;

-- Observations of the taxpayer an NF-e carries, field by field.
CREATE TABLE KORVEL_NFE.NOTA_FISCAL_OBS_CONTRIBUINTE (
  ID_NOTA_FISCAL_OBS_CONTRIBUINTE  NUMBER(12) NOT NULL,
  ID_NOTA_FISCAL                   NUMBER(12) NOT NULL,
  CAMPO                            VARCHAR2(20),
  TEXTO                            VARCHAR2(60),
  CONSTRAINT PK_NOTA_FISCAL_OBS_CONTRIB PRIMARY KEY (ID_NOTA_FISCAL_OBS_CONTRIBUINTE)
);

-- The company's layout version and its technical responsible (the CSRT itself is an
-- installation secret, never a column).
ALTER TABLE KORVEL_NFE.PARAMETROS ADD (
  VERSAO_XML              VARCHAR2(10),
  CNPJ_RESP_TECNICO       VARCHAR2(14),
  CONTATO_RESP_TECNICO    VARCHAR2(60),
  EMAIL_RESP_TECNICO      VARCHAR2(60),
  FONE_RESP_TECNICO       VARCHAR2(14)
);

-- The issuer's tax regime (1 simples nacional, 3 normal).
ALTER TABLE KORVEL_FIS.EMPRESA ADD (CODIGO_REGIME_TRIBUTARIO NUMBER(1) DEFAULT 3);

-- The marketplace an order category sells through.
ALTER TABLE KORVEL_VEN.CATEGORIA_PEDIDO ADD (
  CNPJ_INTERMEDIADOR     VARCHAR2(14),
  IDENTIFICACAO_PERFIL   VARCHAR2(60)
);

-- The card acquirers a collection species' integration names.
CREATE TABLE KORVEL_FIN.CREDENCIADORA_CARTAO (
  ID_CREDENCIADORA_CARTAO  NUMBER(4) NOT NULL,
  NOME                     VARCHAR2(60),
  CNPJ                     VARCHAR2(14),
  CONSTRAINT PK_CREDENCIADORA_CARTAO PRIMARY KEY (ID_CREDENCIADORA_CARTAO)
);

-- From when a technical note of the tax authority is in force, per model, layout version and
-- environment (P production, H homologation); a row without a company holds for every company.
CREATE TABLE KORVEL_PDV.NOTA_TECNICA_VIGENCIA (
  CODIGO_NOTA_TECNICA  VARCHAR2(10) NOT NULL,
  VERSAO               VARCHAR2(10) NOT NULL,
  MODELO_DOCUMENTO     VARCHAR2(2) NOT NULL,
  AMBIENTE             VARCHAR2(1) NOT NULL,
  CODIGO_EMPRESA       NUMBER(4),
  DATA_VIGENCIA        DATE NOT NULL
);

-- The payments of an NF-e paid in several ways, each with its form at the tax authority and its
-- value; an NF-e without rows here is paid whole in the form of its header.
CREATE TABLE KORVEL_NFE.NOTA_FISCAL_PAGAMENTO (
  ID_NOTA_FISCAL_PAGAMENTO   NUMBER(12) NOT NULL,
  ID_NOTA_FISCAL             NUMBER(12) NOT NULL,
  FORMA_PGTO_SEFAZ           VARCHAR2(2),
  DESC_MEIO_PAGAMENTO_SEFAZ  VARCHAR2(60),
  VALOR                      NUMBER(15,2),
  CONSTRAINT PK_NOTA_FISCAL_PAGAMENTO PRIMARY KEY (ID_NOTA_FISCAL_PAGAMENTO)
);

-- The tax number and state of a bank agency, which an NF-e paid by boleto names.
ALTER TABLE KORVEL_FIN.AGENCIA ADD (
  CNPJ  VARCHAR2(14),
  UF    VARCHAR2(2)
);
