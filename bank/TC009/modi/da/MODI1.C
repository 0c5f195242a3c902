#include <stdio.h>
#include <stdlib.h>

typedef struct node
{
    int data;
    struct node *next;
} NODE;

/* 建立带头结点的单向链表，结点中依次存放a中的n个整数 */
NODE *creat(int a[], int n)
{
    NODE *h, *p, *tail;
    int i;
    h = (NODE *)malloc(sizeof(NODE));
    h->next = NULL;
    tail = h;
    for (i = 0; i < n; i++)
    {
        p = (NODE *)malloc(sizeof(NODE));
        p->data = a[i];
        p->next = NULL;
        tail->next = p;
        tail = p;
    }
    return h;
}

/* 删除链表中所有数据域等于x的结点，返回删除的结点个数 */
int fun(NODE *h, int x)
{
    NODE *p, *q;
    int cnt = 0;
    p = h;
    q = h->next;
/**********found**********/
    while (q != NULL)
    {
        if (q->data == x)
        {
/**********found**********/
            p->next = q->next;
            free(q);
            cnt++;
/**********found**********/
            q = p->next;
        }
        else
        {
            p = q;
            q = q->next;
        }
    }
    return cnt;
}

void outlist(NODE *h)
{
    NODE *p;
    for (p = h->next; p != NULL; p = p->next)
        printf("%4d", p->data);
    printf("\n");
}

void freelist(NODE *h)
{
    NODE *p;
    while (h != NULL)
    {
        p = h->next;
        free(h);
        h = p;
    }
}

int main(void)
{
    int a[10] = {7, 3, 7, 7, 12, 5, 7, 9, 7, 7};
    NODE *h;
    int n;
    h = creat(a, 10);
    printf("Before:");
    outlist(h);
    n = fun(h, 7);
    printf("After :");
    outlist(h);
    printf("%d nodes deleted\n", n);
    freelist(h);
    return 0;
}
