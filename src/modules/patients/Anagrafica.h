#pragma once
class QWidget;
// Opens the demographics modally. IDPaziente 0 creates a new patient. pagina: 0 first page, 1 the
// health-service/consent page. Answers the patient's IDPaziente when the user saved, 0 otherwise.
int ApriSchedaAnagrafica(int IDPaziente, int pagina, QWidget *parent);
