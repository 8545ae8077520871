-- Cancelling issued documents from the manager: the cancellation XML of an NF-e; a CT-e's state,
-- mode, cancellation record and category (one issued outside the system asks no manager); the
-- receivables a CT-e raised; the MDF-e that carry invoices and CT-e; and the sales parameters and
-- order facts that the cancellation of a reader-shipped sale reads.
ALTER TABLE KORVEL_NFE.NOTA_FISCAL ADD (XML_CANCELAMENTO CLOB);

ALTER TABLE KORVEL_FIS.CTE ADD (
  JUSTIFICATIVA_CANCELAMENTO     VARCHAR2(255),
  USUARIO_CANCELAMENTO           VARCHAR2(30),
  XML_CANCELAMENTO               CLOB
);

CREATE TABLE KORVEL_FIS.CTE_TITULO_RECEBER (
  ID_CTE_TITULO_RECEBER      NUMBER(12) NOT NULL,
  ID_CTE                     NUMBER(12) NOT NULL,
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12) NOT NULL,
  CONSTRAINT PK_CTE_TITULO_RECEBER PRIMARY KEY (ID_CTE_TITULO_RECEBER)
);

CREATE TABLE KORVEL_FIS.MDFE (
  ID_MDFE        NUMBER(12) NOT NULL,
  CODIGO_EMPRESA NUMBER(4),
  NUMERO_MDFE    NUMBER(10),
  SITUACAO_MDFE  VARCHAR2(1),
  CONSTRAINT PK_MDFE PRIMARY KEY (ID_MDFE)
);

CREATE TABLE KORVEL_FIS.MDFE_DOCUMENTO (
  ID_MDFE_DOCUMENTO  NUMBER(12) NOT NULL,
  ID_MDFE            NUMBER(12) NOT NULL,
  ID_NOTA_FISCAL     NUMBER(12),
  ID_CTE             NUMBER(12),
  CONSTRAINT PK_MDFE_DOCUMENTO PRIMARY KEY (ID_MDFE_DOCUMENTO)
);

-- A closed physical reception may be required before a reader-shipped sale is cancelled as given up.
ALTER TABLE KORVEL_VEN.PARAMETROS ADD (
  EXIGE_RECEPCAO_CANCELAMENTO  NUMBER(1) DEFAULT 0,
  REALIZA_RECEPCAO_AUTO        NUMBER(1) DEFAULT 0
);

-- The goods that came back: the type of the reception, its closing, and the sales note it returns.
ALTER TABLE KORVEL_VEN.RECEPCAO_PRODUTO ADD (
  TIPO_RECEPCAO          VARCHAR2(1) DEFAULT 'N',
  DATA_ENCERRAMENTO      DATE,
  SEQUENCIAL_NOTA_SAIDA  NUMBER(12)
);

-- An order billed through the customers' credit service carries its transaction.
ALTER TABLE KORVEL_VEN.PEDIDO ADD (SUPPLIER_CODIGO_TRANSACAO VARCHAR2(60));

-- Products that stand for one another in a group; an order holding one is moved item by item.
CREATE TABLE KORVEL_VEN.GRUPO_PRODUTO (
  ID_GRUPO_PRODUTO     NUMBER(10) NOT NULL,
  SEQUENCIAL_PRODUTO   NUMBER(12),
  PRODUTO_SUBSTITUIDO  NUMBER(12),
  CONSTRAINT PK_GRUPO_PRODUTO PRIMARY KEY (ID_GRUPO_PRODUTO)
);

-- The order item's product by its key, as the shipped boxes name theirs.
ALTER TABLE KORVEL_VEN.ITEM_PEDIDO ADD (SEQUENCIAL_PRODUTO NUMBER(12));
