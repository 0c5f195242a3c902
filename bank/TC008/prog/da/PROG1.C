#include <stdio.h>
#include <math.h>

void NONO(void);

double fun(double eps)
{
    double s, t, sign, d;
    s = 0;
    t = 1;
    sign = 1;
    d = 1;
    while (fabs(t) >= eps)
    {
        s = s + t;
        d = d + 2;
        sign = -sign;
        t = sign / d;
    }
    return 4 * s;
}

int main(void)
{
    printf("eps=0.0001  pi=%.6f\n", fun(0.0001));
    NONO();
    return 0;
}

/* 本函数从IN.DAT中读入若干个eps，调用fun后把结果写入OUT.DAT，请勿改动 */
void NONO(void)
{
    FILE *in, *out;
    double eps;
    int k = 0;
    in = fopen("IN.DAT", "r");
    if (in == NULL)
    {
        printf("Cannot open IN.DAT\n");
        return;
    }
    out = fopen("OUT.DAT", "w");
    if (out == NULL)
    {
        printf("Cannot create OUT.DAT\n");
        fclose(in);
        return;
    }
    while (fscanf(in, "%lf", &eps) == 1)
    {
        k++;
        fprintf(out, "#%d:pi=%.4f;\n", k, fun(eps));
    }
    fclose(in);
    fclose(out);
}
