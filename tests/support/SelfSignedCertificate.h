#pragma once

// A self-signed certificate for 127.0.0.1 and its key, made for the tests: a client that verifies
// certificates against the system's CA bundle must refuse it.
inline constexpr const char* kSelfSignedCertificate = R"(
-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUME02mtvPuWJD6EquOGI4W5soLyUwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzAyNDEwOFoYDzIxMjYxMTE5
MDI0MTA4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAT+20pYtOkljLLgkHSad82YNcxq+GmRjNl68dZMQgOBPV8gbDdTf+5n
v5k9tMO7JmYBYX+4XNiu0F93tUR3q0uRo2QwYjAdBgNVHQ4EFgQU/H3zyUwB308E
i10DOoXVV/ccGRkwHwYDVR0jBBgwFoAU/H3zyUwB308Ei10DOoXVV/ccGRkwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
ICoUx0Jsm1a5VKfPYUKC5ymP4F25tUDwnMY2OZO5UcYLAiEAgm6yyz7cKWvzj3m+
az8JY7ejWg4YC3HIaB/MeY+UZNA=
-----END CERTIFICATE-----
)";

inline constexpr const char* kSelfSignedKey = R"(
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgJvPzdrgkiFv/Yub4
CDsYz9VTHuooFi1BXqUaXXqYah+hRANCAAT+20pYtOkljLLgkHSad82YNcxq+GmR
jNl68dZMQgOBPV8gbDdTf+5nv5k9tMO7JmYBYX+4XNiu0F93tUR3q0uR
-----END PRIVATE KEY-----
)";
