-- The electronic-document manager: what the desk shows and records of each document the company
-- issued, the connection to the outside e-document manager per company, and the sales and
-- finance parameters that switch parts of the desk.

ALTER TABLE KORVEL_NFE.NOTA_FISCAL ADD (
  CHAVE_ACESSO                   VARCHAR2(44),
  ORIGEM                         VARCHAR2(3),
  ESPECIE                        VARCHAR2(10),
  ID_ENTIDADE_DEST               NUMBER(10),
  NOME_DEST                      VARCHAR2(100),
  DATA_EMISSAO                   DATE,
  NUMERO_PROTOCOLO               VARCHAR2(20),
  DATA_AUTORIZACAO               DATE,
  NUMERO_PROTOCOLO_CANCELAMENTO  VARCHAR2(20),
  DATA_CANCELAMENTO              DATE,
  USUARIO_CANCELAMENTO           VARCHAR2(30),
  USUARIO_TRANSMISSAO            VARCHAR2(30),
  JUSTIFICATIVA_CANCELAMENTO     VARCHAR2(255),
  JUSTIFICATIVA_CONTINGENCIA     VARCHAR2(255),
  ARQUIVO_TX2                    CLOB,
  VISUALIZAR                     NUMBER(1) DEFAULT 1
);


-- The connection set of the manager for the documents the company issues.
ALTER TABLE KORVEL_NFE.PARAMETROS ADD (
  EDOC_USUARIO             VARCHAR2(60),
  EDOC_HOST                VARCHAR2(200),
  EDOC_PORTA               VARCHAR2(10),
  EDOC_GRUPO               VARCHAR2(60),
  EDOC_SENHA               VARCHAR2(100),
  IMPRESSORAS_EDOC         VARCHAR2(1000),
  VERSAO_CTE_MODAL         VARCHAR2(10),
  QTD_DIAS_NOTIFICACAO     NUMBER(4),
  ENVIA_HASH_RESP_TECNICO  NUMBER(1),
  ID_CSRT_RESP_TECNICO     VARCHAR2(10),
  ATIVA_CONTROLE_EPEC      NUMBER(1),
  CONTROLE_EPEC_INTERVALO  NUMBER(4)
);

ALTER TABLE KORVEL_FIN.PARAMETROS ADD (ENVIAR_EMAIL_BOLETO NUMBER(1));

ALTER TABLE KORVEL_VEN.PARAMETROS ADD (
  IMPRIME_RECIBO_PGTO_ENTREGA     NUMBER(1),
  NAO_ENVIAR_TRANSP_OP_INTERMUN   NUMBER(1),
  ID_DOCUMENTO_TERMO_COMPROMISSO  NUMBER(10),
  PERMITE_CONTIGENCIA_FSDA        NUMBER(1),
  NFE_TARJA_CANCELADA             NUMBER(1),
  IMPRIME_DOCUMENTO_PDF           NUMBER(1)
);


-- The typed line of a stored boleto, which the desk shows beside its invoice.
ALTER TABLE KORVEL_FIN.TITULO_RECEBER_BOLETO ADD (LINHA_DIGITAVEL VARCHAR2(60));

ALTER TABLE KORVEL_MAT.NOTA_SAIDA ADD (SEQUENCIAL_PEDIDO_FATURADO NUMBER(12));

-- ICMS collection guides of a cattle-purchase order, which its company's parameters may require.
CREATE TABLE KORVEL_PEC.PARAMETRO_ORDEM_COMPRA_GADO (
  CODIGO_EMPRESA              NUMBER(4) NOT NULL,
  INFORMAR_GUIA_RECOLHIMENTO  NUMBER(1),
  CONSTRAINT PK_PARAMETRO_ORDEM_COMPRA_GADO PRIMARY KEY (CODIGO_EMPRESA)
);

CREATE TABLE KORVEL_PEC.ORDEM_COMPRA_GUIA_REC_ICMS (
  ID_ORDEM_COMPRA_GUIA_REC_ICMS  NUMBER(12) NOT NULL,
  ID_ORDEM_COMPRA_GADO           NUMBER(12) NOT NULL,
  NUMERO_GUIA                    VARCHAR2(30),
  CONSTRAINT PK_ORDEM_COMPRA_GUIA_REC_ICMS PRIMARY KEY (ID_ORDEM_COMPRA_GUIA_REC_ICMS)
);

-- A re-delivery order: its invoices leave the desk's checks that need a typed document.
ALTER TABLE KORVEL_VEN.PEDIDO ADD (REENTREGA NUMBER(1));

ALTER TABLE KORVEL_FIS.CTE ADD (ARQUIVO_TX2 CLOB);

-- The batch numbers of the documents sent to the manager together.
CREATE SEQUENCE KORVEL_NFE.SQ_NUMERO_LOTE START WITH 1 INCREMENT BY 1 NOCACHE;

-- The unit an NF-e item is taxed in, when it differs from the unit it is sold in.
ALTER TABLE KORVEL_NFE.ITEM_NOTA ADD (UNIDADE_TRIBUTAVEL VARCHAR2(6));

-- The parties allowed to read an NF-e's XML at the tax authority.
CREATE TABLE KORVEL_NFE.NOTA_FISCAL_AUTORIZA_XML (
  ID_NOTA_FISCAL_AUTORIZA_XML  NUMBER(12) NOT NULL,
  ID_NOTA_FISCAL               NUMBER(12) NOT NULL,
  ID_ENTIDADE                  NUMBER(10) NOT NULL,
  CONSTRAINT PK_NOTA_FISCAL_AUTORIZA_XML PRIMARY KEY (ID_NOTA_FISCAL_AUTORIZA_XML)
);

-- The entry category of an issued entry NF-e, and the movement that reverses a category's
-- entry when its invoice is cancelled.
ALTER TABLE KORVEL_NFE.NOTA_FISCAL ADD (CATEGORIA NUMBER(10));
ALTER TABLE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA ADD (TIPO_MOVIMENTACAO_CANCELAMENTO NUMBER(10));

-- Where the fuel of an NF-e item comes from: imported or not, the producer's state and its share.
CREATE TABLE KORVEL_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL (
  ID_ITEM_NOTA_ORIGEM_COMBUSTIVEL  NUMBER(12) NOT NULL,
  ID_ITEM_NOTA                     NUMBER(12) NOT NULL,
  INDICADOR_IMPORTACAO             NUMBER(1),
  UF_ORIGEM                        VARCHAR2(2),
  PERCENTUAL_ORIGEM                NUMBER(7,4),
  CONSTRAINT PK_ITEM_NOTA_ORIGEM_COMBUSTIVEL PRIMARY KEY (ID_ITEM_NOTA_ORIGEM_COMBUSTIVEL)
);

-- An NF-e item's drawback act and export registration, and the indirect exports it takes part in: the export
-- registration, the invoice that brought the goods in or sent them to the export and the
-- quantity exported.
ALTER TABLE KORVEL_NFE.ITEM_NOTA ADD (NUMERO_DRAWBACK VARCHAR2(20), REGISTRO_EXPORTACAO VARCHAR2(20));
CREATE TABLE KORVEL_NFE.ITEM_NOTA_EXPORTACAO_INDIRETA (
  ID_ITEM_NOTA_EXPORTACAO_INDIRETA  NUMBER(12) NOT NULL,
  ID_ITEM_NOTA                      NUMBER(12) NOT NULL,
  REGISTRO_EXPORTACAO               VARCHAR2(20),
  CHAVE_ACESSO_NFE                  VARCHAR2(44),
  QUANTIDADE_EXPORTADA              NUMBER(15,4),
  CONSTRAINT PK_ITEM_NOTA_EXPORTACAO_IND PRIMARY KEY (ID_ITEM_NOTA_EXPORTACAO_INDIRETA)
);

-- The authorised XML of an issued NF-e, as the manager returned it.
ALTER TABLE KORVEL_NFE.NOTA_FISCAL ADD (ARQUIVO_NFE CLOB);
