-- Clinical database: patients, clinical record, users, appointments, invoices.
-- Every patient table cascades from "Anagrafica"; keys are never reused.

-- Exemption catalogue (filled from the national exemption lists).
CREATE TABLE "ListaEsenzioni" (
  "IDEsenzione" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Codice" VARCHAR(10),
  "Descrizione" VARCHAR(255)
);
