-- Amounts of an item's social-security retention that judicial or administrative processes
-- suspend, whose sums the item's retention page shows: type P principal, A additional.
CREATE TABLE KORVEL_MAT.ITEM_ENTRADA_PROCESSO (
  ID_ITEM_ENTRADA_PROCESSO     NUMBER(12) NOT NULL,
  SEQUENCIAL_ITEM_ENTRADA      NUMBER(12) NOT NULL,
  TIPO                         VARCHAR2(1),
  ID_REINF_PROCESSO_SUSPENSAO  NUMBER(12),
  VALOR                        NUMBER(15,2),
  CONSTRAINT PK_ITEM_ENTRADA_PROCESSO PRIMARY KEY (ID_ITEM_ENTRADA_PROCESSO)
);
CREATE SEQUENCE KORVEL_MAT.SQ_ITEM_ENTRADA_PROCESSO START WITH 1 INCREMENT BY 1 NOCACHE;
