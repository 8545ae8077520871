-- Whether a slaughter batch took all the cattle of its purchase order (1) or only part of it (0):
-- the purchase's NF-e text says so after the producer invoices.
ALTER TABLE KORVEL_PEC.LOTE_ABATE ADD (LOTE_INTEIRO NUMBER(1) DEFAULT 1);
